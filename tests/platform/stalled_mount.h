// A file system that stops answering, for tests of reads that hang: the FUSE server
// of stalled_mount_server.cpp on a folder of its own. A watchdog kills the server
// after 20 s, so a read that blocks fails its test instead of hanging it.
#pragma once

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>
#include <sys/mount.h>
#include <thread>
#include <unistd.h>

#ifndef STALLED_MOUNT_SERVER
#define STALLED_MOUNT_SERVER ""
#endif

class StalledMount {
public:
    StalledMount() { QDir().mkpath(path()); }
    ~StalledMount() { stop(); }
    StalledMount(const StalledMount&) = delete;
    StalledMount& operator=(const StalledMount&) = delete;

    // Holds words.txt ("ABC", answered at once), stall.txt (never answered) and the
    // folder "stalled" (never listed).
    QString path() const { return dir_.filePath("mnt"); }

    // False where FUSE can't be had here (no /dev/fuse, or no server built).
    bool start() {
        if (std::strlen(STALLED_MOUNT_SERVER) == 0 || ::access("/dev/fuse", R_OK | W_OK) != 0) return false;
        server_.start(QStringLiteral(STALLED_MOUNT_SERVER), {path()});
        if (!server_.waitForStarted(5000)) return false;
        QDeadlineTimer deadline(5000);
        while (!QFileInfo::exists(path() + "/stall.txt")) {
            if (deadline.hasExpired() || server_.state() != QProcess::Running) return false;
            QThread::msleep(10);
        }
        const qint64 pid = server_.processId();
        watchdog_ = std::thread([this, pid] {
            std::unique_lock lock(mutex_);
            if (!stopped_.wait_for(lock, std::chrono::seconds(20), [this] { return stopping_; })) ::kill(pid, SIGKILL);
        });
        return true;
    }

    // Kills the server: the kernel fails every read still waiting on it.
    void stop() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        stopped_.notify_all();
        if (watchdog_.joinable()) watchdog_.join();
        if (server_.state() != QProcess::NotRunning) {
            server_.kill();
            server_.waitForFinished(5000);
        }
        ::umount2(QFile::encodeName(path()).constData(), MNT_DETACH);
        QProcess::execute(QStringLiteral("fusermount3"), {"-u", "-z", "-q", path()});
    }

private:
    QTemporaryDir dir_;
    QProcess server_;
    std::thread watchdog_;
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
};
