#include "nexum/MainThread.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// The library is loaded on the process's first thread, which is the host's
// main thread unless the host says otherwise.
std::atomic<std::thread::id> g_mainThread{std::this_thread::get_id()};

thread_local int t_offGuard = 0;  // live ScopedOffMainThread guards on this thread
thread_local int t_running = 0;   // routines run for SystemRoutine on this thread

// Every component accessor asks OnMainThread, so its answer is kept per
// thread: (epoch << 1) | answer, 0 when not formed. The epoch moves when the
// main thread is named again; the guards and SystemRoutine clear the word of
// their own thread. Initial-exec, so that reading it is one load off the
// thread pointer rather than a call to the TLS resolver.
std::atomic<unsigned> g_epoch{1};
__attribute__((tls_model("initial-exec"))) thread_local unsigned t_verdict = 0;

struct Call {
    void (*routine)(long long);
    long long frame;
    bool done = false;
};

struct Queue {
    std::mutex mutex;
    std::condition_variable posted;    // a call was queued
    std::condition_variable finished;  // a call has run
    std::deque<Call*> calls;
};

Queue& MainQueue() {
    // Never destroyed: a worker may still be waiting while the process exits.
    static Queue* q = new Queue;
    return *q;
}

bool IsMainThreadId() {
    return std::this_thread::get_id() == g_mainThread.load();
}

void RunAsMain(void (*routine)(long long), long long frame) {
    ++t_running;
    t_verdict = 0;
    routine(frame);
    --t_running;
    t_verdict = 0;
}

bool OnMainThreadSlow(unsigned epoch) {
    bool on;
    if (t_running > 0)
        on = true;
    else if (t_offGuard > 0)
        on = false;
    else
        on = IsMainThreadId();
    t_verdict = (epoch << 1) | (on ? 1u : 0u);
    return on;
}

}  // namespace

bool OnMainThread() {
    const unsigned verdict = t_verdict;
    const unsigned epoch = g_epoch.load(std::memory_order_acquire);
    if ((verdict >> 1) == epoch) return (verdict & 1u) != 0;
    return OnMainThreadSlow(epoch);
}

void SystemRoutine(void (*routine)(long long), long long frame) {
    if (!routine) return;
    if (t_running > 0 || t_offGuard > 0 || IsMainThreadId()) {
        RunAsMain(routine, frame);
        return;
    }
    Queue& q = MainQueue();
    Call call{routine, frame};
    std::unique_lock<std::mutex> lock(q.mutex);
    q.calls.push_back(&call);
    q.posted.notify_all();
    q.finished.wait(lock, [&] { return call.done; });
}

void WaitForTurn(int) {
    plat::PumpMainThread();
}

namespace plat {

void InitMainThread() {
    g_mainThread.store(std::this_thread::get_id());
    g_epoch.fetch_add(1, std::memory_order_acq_rel);
}

int PumpMainThread() {
    if (!IsMainThreadId()) return 0;
    Queue& q = MainQueue();
    int ran = 0;
    for (;;) {
        Call* call = nullptr;
        {
            std::lock_guard<std::mutex> lock(q.mutex);
            if (q.calls.empty()) break;
            call = q.calls.front();
            q.calls.pop_front();
        }
        // Run outside the lock: the routine may itself queue or pump.
        RunAsMain(call->routine, call->frame);
        ++ran;
        {
            std::lock_guard<std::mutex> lock(q.mutex);
            call->done = true;
        }
        q.finished.notify_all();
    }
    return ran;
}

bool RunUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    Queue& q = MainQueue();
    for (;;) {
        PumpMainThread();
        if (pred()) return true;
        std::unique_lock<std::mutex> lock(q.mutex);
        if (!q.calls.empty()) continue;
        // Wake for a new call, or poll now and then for a predicate that
        // turns true without one.
        const auto wakeAt =
            std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(5));
        q.posted.wait_until(lock, wakeAt, [&] { return !q.calls.empty(); });
        if (std::chrono::steady_clock::now() >= deadline && q.calls.empty()) {
            lock.unlock();
            return pred();
        }
    }
}

ScopedOffMainThread::ScopedOffMainThread() {
    ++t_offGuard;
    t_verdict = 0;
}
ScopedOffMainThread::~ScopedOffMainThread() {
    --t_offGuard;
    t_verdict = 0;
}

}  // namespace plat
