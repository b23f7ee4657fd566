// The record file for the whole run: read at start-up, saved in the order asked.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <QByteArray>
#include <QObject>
#include <QString>

#include "effects.h"
#include "file_access.h"

namespace pikoran::platform {

// Owns hi.dat while the game runs. Saves are carried out on a thread of the
// store's own, one at a time, each whole, in the order they were asked for; one
// that waits for another copy's lock waits there, so the window goes on meanwhile.
// Each answers with one signal, in the same order.
// "hi.dat" in the program's folder.
[[nodiscard]] QString RecordFilePath(const QString& programDir);

class RecordStore final : public QObject {
    Q_OBJECT

public:
    explicit RecordStore(const QString& recordPath, QObject* parent = nullptr);
    // Finishes the saves already asked for, waiting at most the lock's patience.
    ~RecordStore() override;
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    [[nodiscard]] const QString& recordPath() const noexcept { return place_.shownPath(); }
    // The record as it is at start-up. Throws PlatformError as ReadWholeFile does.
    // (The temporary files a killed save left are removed by the store's thread as
    // it starts, before its first save.)
    [[nodiscard]] std::string read() const;
    // Asks for a save; answered later by saved(), higherOnDisk() or failed().
    void save(pikoran::game::SaveRecord request);
    // No save is waiting or under way.
    [[nodiscard]] bool idle() const noexcept { return pending_ == 0; }
    // The game is ending: what was asked for must be done within the lock's
    // patience from now, or fail.
    void finish();

signals:
    void saved();
    // The file held a higher record and was left alone: its contents.
    void higherOnDisk(const QByteArray& recordBytes);
    // Not saved; the message says why.
    void failed(const QString& message);
    // The last save asked for has answered.
    void becameIdle();

private:
    struct Queue;
    void work();
    void answer(std::function<void()> emitIt);

    RecordPlace place_;
    std::shared_ptr<Queue> queue_;
    int pending_ = 0;
    std::thread worker_;
};

}  // namespace pikoran::platform
