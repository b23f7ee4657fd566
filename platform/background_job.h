// Work that may hang (reading a file or a folder on a network mount that stopped
// answering) done on a thread of its own, so the window keeps painting, takes
// clicks and can be closed meanwhile. Only the newest job counts.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <utility>

#include <QObject>

namespace pikoran::platform {

class BackgroundJob : public QObject {
    Q_OBJECT
public:
    // At most this many of an object's jobs run at once; a job started while they
    // all run waits, and a newer one takes its place, so a player running through
    // a list of large files never has more than these being read.
    static constexpr int kMaxRunning = 2;
    // A superseded job whose thread started this long ago and still runs is taken
    // for stuck (a read on a mount that stopped answering): it no longer holds a
    // place. A 30 MB file is read and cut in a fraction of that.
    static constexpr std::chrono::milliseconds kStuckAfter{2000};

    explicit BackgroundJob(QObject* parent = nullptr);
    // A job still running keeps its thread, which finishes on its own (a read stuck
    // in the kernel can't be called back); its result is then dropped.
    ~BackgroundJob() override;
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;

    // Runs `work` on a thread of its own. When it is done, `done` gets its result
    // on this object's thread, unless another job was started, or cancel() called,
    // in the meantime: a later choice supersedes one still pending, and one still
    // waiting for a place never runs. `work` must not touch widgets; `done` runs
    // only while this object lives. A thread that can't be started (too many
    // threads, no memory) emits cannotStart and the job is dropped.
    template <typename Result>
    void start(std::function<Result()> work, std::function<void(Result)> done) {
        launch([work = std::move(work), done = std::move(done)]() -> std::function<void()> {
            auto result = std::make_shared<Result>(work());
            return [result, done] { done(std::move(*result)); };
        });
    }

    // A job has been started and neither delivered nor superseded yet.
    [[nodiscard]] bool pending() const noexcept { return started_ != settled_; }
    // Drops the pending job's result when it comes.
    void cancel();
    // How many of this object's threads are running now (stuck ones too).
    [[nodiscard]] int runningThreads() const;

signals:
    // A job could not get a thread of its own and was dropped.
    void cannotStart();

private:
    struct Shared;
    using Job = std::function<std::function<void()>()>;
    // `job` runs on the thread and returns what to run back here.
    void launch(Job job);
    // Starts the waiting job when a place is free.
    void startWaiting();
    [[nodiscard]] bool placeFree() const;
    void spawn(quint64 number, Job job);

    std::shared_ptr<Shared> shared_;
    quint64 started_ = 0;  // number of the newest job
    quint64 settled_ = 0;  // number of the newest job delivered or cancelled
    Job waiting_;          // the newest job, when no place was free for it
    quint64 waitingNumber_ = 0;
    bool recheckQueued_ = false;
};

}  // namespace pikoran::platform
