// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Work that would hold a window up — reading a large language file, replaying a long review log,
// counting over them — runs on a thread of its own, and its result comes back to the window's
// thread when it is ready. Only the latest request counts: one made while another runs replaces
// any request still waiting and asks the running one to stop, whose result is then dropped; so a
// window never shows what it counted for a file or settings it no longer has. The work gets
// copies (or shared, unchanging data) of what it needs and touches no widget.

#include <QFutureWatcher>
#include <QObject>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <functional>
#include <optional>
#include <stop_token>
#include <utility>

namespace BackgroundJobTesting {
// While held, every job waits at its start until released or asked to stop, so that a test can
// look at a window while its counting is under way.
void Hold();
void Release();
// The jobs that came to the start since Hold(), the waiting one included.
int Arrived();
} // namespace BackgroundJobTesting

namespace BackgroundJobDetail {
// Returns once jobs are no longer held, or the job is asked to stop.
void PassGate(const std::stop_token& stop);
} // namespace BackgroundJobDetail

template <typename Result> class TLatestJob {
public:
    // The work may look at the token between its steps and give up early; a result it returns
    // after a stop request is dropped anyway. It must not throw.
    using Work = std::function<Result(const std::stop_token&)>;
    using Done = std::function<void(Result)>;

    TLatestJob() {
        pool.setMaxThreadCount(1);
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &watcher, [this] { finished(); });
    }
    // Waits for the work under way, asked to stop: it refers to nothing of its owner, but must not
    // outlive the thread it runs on.
    ~TLatestJob() {
        watcher.disconnect();
        abandon();
        pool.waitForDone();
    }
    TLatestJob(const TLatestJob&) = delete;
    TLatestJob& operator=(const TLatestJob&) = delete;

    // Runs the work now, or once the work under way has stopped; done gets the result on this
    // thread unless a newer request or abandon() came first.
    void request(Work work, Done done) {
        if (running) {
            runningStop.request_stop();
            pending = Request{std::move(work), std::move(done)};
            return;
        }
        start(Request{std::move(work), std::move(done)});
    }
    // Drops the request waiting and the result of the work under way, which is asked to stop.
    void abandon() {
        pending.reset();
        runningStop.request_stop();
    }
    // A result is still to come.
    bool busy() const { return pending.has_value() || (running && !runningStop.stop_requested()); }

private:
    struct Request {
        Work work;
        Done done;
    };

    void start(Request next) {
        running = true;
        runningStop = std::stop_source();
        runningDone = std::move(next.done);
        watcher.setFuture(QtConcurrent::run(
            &pool, [work = std::move(next.work), stop = runningStop.get_token()]() -> Result {
                BackgroundJobDetail::PassGate(stop);
                if (stop.stop_requested())
                    return Result{};
                return work(stop);
            }));
    }

    void finished() {
        running = false;
        Result result = watcher.result();
        Done done = std::move(runningDone);
        const bool dropped = runningStop.stop_requested();
        if (pending) {
            Request next = std::move(*pending);
            pending.reset();
            start(std::move(next));
        }
        if (!dropped)
            done(std::move(result));
    }

    QThreadPool pool;
    QFutureWatcher<Result> watcher;
    std::optional<Request> pending;
    Done runningDone;
    std::stop_source runningStop;
    bool running = false;
};
