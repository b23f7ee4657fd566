// Jobs on threads of their own, results back on the window's thread.
#include "background_job.h"

#include <malloc.h>

#include <map>
#include <mutex>
#include <thread>

#include <QTimer>

#include <pthread.h>
#include <signal.h>

namespace pikoran::platform {

namespace {

using Clock = std::chrono::steady_clock;

// What a large result leaves behind when it is dropped goes back to the system:
// otherwise the allocator keeps it in the arena of the thread that made it, and a
// player running through large files would see the game grow by every one.
void GiveBackFreedMemory() { ::malloc_trim(0); }

// Blocks of a megabyte and more (a problem file's bytes, its table of lines) get
// pages of their own, which go back to the system the moment they are freed. By
// default the allocator raises this bound to the size of every such block freed,
// and a file read after another then lands among small blocks that keep its pages.
void LargeBlocksOnPagesOfTheirOwn() {
    static const bool once = [] { return ::mallopt(M_MMAP_THRESHOLD, 1 << 20) == 1; }();
    (void)once;
}

}  // namespace

// What the owner and its threads share; it lives as long as the last of them.
struct BackgroundJob::Shared {
    std::mutex mutex;
    BackgroundJob* owner = nullptr;  // null once the owner is gone
    quint64 newest = 0;
    std::map<quint64, Clock::time_point> running;  // job number -> when its thread started
};

BackgroundJob::BackgroundJob(QObject* parent) : QObject(parent), shared_(std::make_shared<Shared>()) {
    LargeBlocksOnPagesOfTheirOwn();
    shared_->owner = this;
}

BackgroundJob::~BackgroundJob() {
    // After this, no thread posts anything here; whatever was posted already goes
    // with this object's pending events.
    const std::lock_guard lock(shared_->mutex);
    shared_->owner = nullptr;
}

void BackgroundJob::cancel() {
    settled_ = started_;
    waiting_ = nullptr;
    const std::lock_guard lock(shared_->mutex);
    shared_->newest = 0;
}

int BackgroundJob::runningThreads() const {
    const std::lock_guard lock(shared_->mutex);
    return static_cast<int>(shared_->running.size());
}

bool BackgroundJob::placeFree() const {
    const auto now = Clock::now();
    const std::lock_guard lock(shared_->mutex);
    int busy = 0;
    for (const auto& [number, since] : shared_->running) {
        if (number == shared_->newest || now - since < kStuckAfter) ++busy;
    }
    return busy < kMaxRunning;
}

void BackgroundJob::launch(Job job) {
    const quint64 number = ++started_;
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->newest = number;
    }
    // A job still waiting for a place is superseded before it ever ran.
    waiting_ = std::move(job);
    waitingNumber_ = number;
    startWaiting();
}

void BackgroundJob::startWaiting() {
    if (!waiting_) return;
    if (placeFree()) {
        Job job = std::move(waiting_);
        waiting_ = nullptr;
        spawn(waitingNumber_, std::move(job));
        return;
    }
    // A running job that ends makes room at once (it posts here); one that hangs
    // makes room once it counts as stuck.
    if (recheckQueued_) return;
    recheckQueued_ = true;
    QTimer::singleShot(kStuckAfter / 4, this, [this] {
        recheckQueued_ = false;
        startWaiting();
    });
}

void BackgroundJob::spawn(quint64 number, Job job) {
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->running[number] = Clock::now();
    }
    // The thread starts with every signal blocked: a SIGTERM must reach the
    // window's thread, and one taken by a thread stuck in a read would never be
    // handled at all.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    try {
        std::thread([shared = shared_, number, job = std::move(job)] {
            std::function<void()> deliver;
            try {
                deliver = job();
            } catch (...) {
                // Nothing to deliver (out of memory): the job just ends.
            }
            bool wanted = false;
            {
                const std::lock_guard lock(shared->mutex);
                wanted = shared->owner != nullptr && shared->newest == number;
            }
            if (!wanted && deliver) {
                // Superseded: its result goes here, off the window's thread, and
                // before the thread gives up its place.
                deliver = nullptr;
                GiveBackFreedMemory();
            }
            const std::lock_guard lock(shared->mutex);
            shared->running.erase(number);
            if (shared->owner == nullptr) return;
            BackgroundJob* owner = shared->owner;
            std::function<void()> result;
            if (shared->newest == number) result = std::move(deliver);
            QMetaObject::invokeMethod(
                owner,
                [owner, number, result = std::move(result)] {
                    if (result && owner->started_ == number && owner->settled_ != number) {
                        owner->settled_ = number;
                        result();
                        GiveBackFreedMemory();
                    }
                    owner->startWaiting();
                },
                Qt::QueuedConnection);
        }).detach();
    } catch (...) {
        // No thread for it (a limit on processes, no memory): the job is dropped,
        // and the window says so.
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        {
            const std::lock_guard lock(shared_->mutex);
            shared_->running.erase(number);
        }
        if (number == started_) settled_ = started_;
        QMetaObject::invokeMethod(this, &BackgroundJob::cannotStart, Qt::QueuedConnection);
        return;
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace pikoran::platform
