// SPDX-License-Identifier: GPL-3.0-or-later
#include "BackgroundJob.h"

#include <condition_variable>
#include <mutex>

namespace {

// A gate for tests: Hold closes it and zeroes the count, each job's PassGate counts itself and
// waits while closed, and Release opens it and wakes every waiter; one mutex guards flag and
// count.
std::mutex gateMutex;
std::condition_variable_any gateOpened;
bool held = false;
int arrived = 0;

} // namespace

namespace BackgroundJobTesting {

void Hold() {
    const std::lock_guard lock(gateMutex);
    held = true;
    arrived = 0;
}

void Release() {
    {
        const std::lock_guard lock(gateMutex);
        held = false;
    }
    gateOpened.notify_all();
}

int Arrived() {
    const std::lock_guard lock(gateMutex);
    return arrived;
}

} // namespace BackgroundJobTesting

namespace BackgroundJobDetail {

void PassGate(const std::stop_token& stop) {
    std::unique_lock lock(gateMutex);
    if (held)
        ++arrived;
    // The stop token also ends the wait, so a job asked to stop leaves while the gate is still
    // held.
    gateOpened.wait(lock, stop, [] { return !held; });
}

} // namespace BackgroundJobDetail
