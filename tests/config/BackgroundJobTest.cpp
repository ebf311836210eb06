// SPDX-License-Identifier: GPL-3.0-or-later
// Work beside the windows: its result comes back on the windows' thread; a result overtaken by a
// newer request or given up is dropped, and the work under way is asked to stop; its owner's end
// waits for it and never hangs.
#include "BackgroundJob.h"

#include <QTest>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// Holds a work back until opened, or, when it looks at its token, until it is asked to stop.
class Latch {
public:
    void wait(const std::stop_token& stop = {}) {
        std::unique_lock lock(mutex);
        opened.wait(lock, stop, [this] { return open; });
    }
    void release() {
        {
            const std::lock_guard lock(mutex);
            open = true;
        }
        opened.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable_any opened;
    bool open = false;
};

bool settled(const TLatestJob<int>& job) {
    return QTest::qWaitFor([&job] { return !job.busy(); }, 10000);
}

TEST(BackgroundJob, TheWorkRunsBesideAndItsResultComesBackOnTheWindowsThread) {
    TLatestJob<int> job;
    std::atomic<QThread*> workThread = nullptr;
    QThread* doneThread = nullptr;
    std::vector<int> results;
    job.request(
        [&](const std::stop_token&) {
            workThread = QThread::currentThread();
            return 42;
        },
        [&](int result) {
            doneThread = QThread::currentThread();
            results.push_back(result);
        });
    EXPECT_TRUE(job.busy());
    ASSERT_TRUE(settled(job));
    EXPECT_EQ(results, std::vector<int>{42});
    EXPECT_NE(workThread.load(), QThread::currentThread());
    EXPECT_EQ(doneThread, QThread::currentThread());
}

// The first work ignores its token and finishes its count after two newer requests came: its
// result is dropped, the request replaced while waiting never runs, the latest one is shown.
TEST(BackgroundJob, OnlyTheLatestRequestsResultIsShown) {
    TLatestJob<int> job;
    Latch latch;
    std::atomic<bool> started = false;
    std::atomic<bool> firstAskedToStop = false;
    std::atomic<int> runs = 0;
    std::vector<int> results;
    const auto done = [&](int result) { results.push_back(result); };
    job.request(
        [&](const std::stop_token& stop) {
            ++runs;
            started = true;
            latch.wait();
            firstAskedToStop = stop.stop_requested();
            return 1;
        },
        done);
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 10000));
    for (const int value : {2, 3})
        job.request(
            [&runs, value](const std::stop_token&) {
                ++runs;
                return value;
            },
            done);
    EXPECT_TRUE(job.busy());
    latch.release();
    ASSERT_TRUE(settled(job));
    EXPECT_EQ(results, std::vector<int>{3});
    EXPECT_TRUE(firstAskedToStop);
    EXPECT_EQ(runs, 2);
}

TEST(BackgroundJob, AnAbandonedResultIsDropped) {
    TLatestJob<int> job;
    Latch latch;
    std::atomic<bool> started = false;
    std::atomic<bool> returned = false;
    std::vector<int> results;
    job.request(
        [&](const std::stop_token&) {
            started = true;
            latch.wait();
            returned = true;
            return 1;
        },
        [&](int result) { results.push_back(result); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 10000));
    job.abandon();
    EXPECT_FALSE(job.busy());
    latch.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return returned.load(); }, 10000));
    // The result would come with the next events: a moment is given for them.
    QTest::qWait(50);
    EXPECT_TRUE(results.empty());
}

// The owner goes while the work runs, or while it waits at the start of a test's hold: the work is
// asked to stop, and the owner's end returns once it has.
TEST(BackgroundJob, TheOwnersEndStopsTheWorkAndWaitsForIt) {
    {
        auto job = std::make_unique<TLatestJob<int>>();
        Latch latch;
        std::atomic<bool> started = false;
        std::atomic<bool> stopped = false;
        job->request(
            [&](const std::stop_token& stop) {
                started = true;
                latch.wait(stop);
                stopped = stop.stop_requested();
                return 1;
            },
            [](int) { ADD_FAILURE() << "a result after the end"; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 10000));
        job.reset();
        EXPECT_TRUE(stopped);
    }
    {
        BackgroundJobTesting::Hold();
        std::atomic<bool> ran = false;
        auto job = std::make_unique<TLatestJob<int>>();
        job->request(
            [&](const std::stop_token&) {
                ran = true;
                return 1;
            },
            [](int) { ADD_FAILURE() << "a result after the end"; });
        ASSERT_TRUE(QTest::qWaitFor([] { return BackgroundJobTesting::Arrived() == 1; }, 10000));
        job.reset();
        BackgroundJobTesting::Release();
        EXPECT_FALSE(ran) << "given up at its start";
    }
}

} // namespace
