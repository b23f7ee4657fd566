// Jobs on threads of their own, results back on the window's thread.
#include "background_job.h"

#include <mutex>
#include <thread>

#include <pthread.h>
#include <signal.h>

namespace pikoran::ui {

// What the owner and its threads share; it lives as long as the last of them.
struct BackgroundJob::Shared {
    std::mutex mutex;
    BackgroundJob* owner = nullptr;  // null once the owner is gone
    quint64 newest = 0;
};

BackgroundJob::BackgroundJob(QObject* parent) : QObject(parent), shared_(std::make_shared<Shared>()) {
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
    const std::lock_guard lock(shared_->mutex);
    shared_->newest = 0;
}

void BackgroundJob::launch(std::function<std::function<void()>()> job) {
    const quint64 number = ++started_;
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->newest = number;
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
            const std::lock_guard lock(shared->mutex);
            if (shared->owner == nullptr || shared->newest != number) return;
            BackgroundJob* owner = shared->owner;
            QMetaObject::invokeMethod(
                owner,
                [owner, number, deliver = std::move(deliver)] {
                    if (owner->started_ != number || owner->settled_ == number) return;
                    owner->settled_ = number;
                    if (deliver) deliver();
                },
                Qt::QueuedConnection);
        }).detach();
    } catch (...) {
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        settled_ = started_;
        throw;
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace pikoran::ui
