// Work that may hang (reading a file or a folder on a network mount that stopped
// answering) done on a thread of its own, so the window keeps painting, takes
// clicks and can be closed meanwhile. Only the newest job counts.
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include <QObject>

namespace pikoran::ui {

class BackgroundJob : public QObject {
    Q_OBJECT
public:
    explicit BackgroundJob(QObject* parent = nullptr);
    // A job still running keeps its thread, which finishes on its own (a read stuck
    // in the kernel can't be called back); its result is then dropped.
    ~BackgroundJob() override;
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;

    // Runs `work` on a new thread. When it is done, `done` gets its result on this
    // object's thread, unless another job was started, or cancel() called, in the
    // meantime: a later choice supersedes one still pending. `work` must not touch
    // widgets; `done` runs only while this object lives.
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

private:
    struct Shared;
    // `job` runs on the thread and returns what to run back here.
    void launch(std::function<std::function<void()>()> job);

    std::shared_ptr<Shared> shared_;
    quint64 started_ = 0;  // number of the newest job
    quint64 settled_ = 0;  // number of the newest job delivered or cancelled
};

}  // namespace pikoran::ui
