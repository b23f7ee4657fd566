// The record store: a queue of saves, carried out on a thread of its own.
#include "record_store.h"

#include <QDir>

#include "record_file.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include "platform_error.h"

namespace pikoran::platform {

struct RecordStore::Queue {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<pikoran::game::SaveRecord> requests;
    bool ending = false;  // no more requests come: the thread ends once they are done
    std::optional<std::chrono::steady_clock::time_point> finishBy;
};

QString RecordFilePath(const QString& programDir) {
    const std::string_view name = pikoran::game::kRecordFileName;
    return QDir(programDir).filePath(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
}

RecordStore::RecordStore(const QString& recordPath, QObject* parent)
    : QObject(parent), place_(recordPath), queue_(std::make_shared<Queue>()) {
    worker_ = std::thread([this] { work(); });
}

RecordStore::~RecordStore() {
    finish();
    {
        const std::lock_guard lock(queue_->mutex);
        queue_->ending = true;
    }
    queue_->wake.notify_all();
    worker_.join();
}

std::string RecordStore::read() const { return place_.read(); }

void RecordStore::save(pikoran::game::SaveRecord request) {
    ++pending_;
    {
        const std::lock_guard lock(queue_->mutex);
        queue_->requests.push_back(std::move(request));
    }
    queue_->wake.notify_all();
}

void RecordStore::finish() {
    const std::lock_guard lock(queue_->mutex);
    if (!queue_->finishBy) queue_->finishBy = std::chrono::steady_clock::now() + kLockPatience;
}

void RecordStore::work() {
    // First of all, before any save of ours: a folder of many files takes a while to
    // look through, which the window's first frame need not wait for.
    (void)place_.removeStaleTemporaries();
    for (;;) {
        pikoran::game::SaveRecord request;
        std::chrono::steady_clock::time_point giveUp;
        {
            std::unique_lock lock(queue_->mutex);
            queue_->wake.wait(lock, [this] { return queue_->ending || !queue_->requests.empty(); });
            if (queue_->requests.empty()) return;
            request = std::move(queue_->requests.front());
            queue_->requests.pop_front();
            giveUp = std::chrono::steady_clock::now() + kLockPatience;
            if (queue_->finishBy && *queue_->finishBy < giveUp) giveUp = *queue_->finishBy;
        }
        try {
            if (const auto higher = place_.save(request, giveUp)) {
                const QByteArray bytes(higher->data(), static_cast<qsizetype>(higher->size()));
                answer([this, bytes] { emit higherOnDisk(bytes); });
            } else {
                answer([this] { emit saved(); });
            }
        } catch (const PlatformError& error) {
            const QString message = error.message();
            answer([this, message] { emit failed(message); });
        } catch (const std::exception& error) {
            const QString message = QString::fromUtf8(error.what());
            answer([this, message] { emit failed(message); });
        }
    }
}

// Answers on the store's own thread, in order; none once the store is gone.
void RecordStore::answer(std::function<void()> emitIt) {
    QMetaObject::invokeMethod(
        this,
        [this, emitIt = std::move(emitIt)] {
            --pending_;
            emitIt();
            if (pending_ == 0) emit becameIdle();
        },
        Qt::QueuedConnection);
}

}  // namespace pikoran::platform
