// The record store: saves in the order asked, never waiting on the window's thread,
// and the record's folder reached only through itself when others may write there.
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "effects.h"
#include "platform_error.h"
#include "record_store.h"
#include "unique_fd.h"

using pikoran::base::UniqueFd;
using pikoran::game::SaveRecord;
using pikoran::platform::RecordStore;

namespace {

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Another copy of the game in the middle of its save: it holds the folder's lock.
UniqueFd HoldLock(const QString& folder) {
    UniqueFd lock(::open(QFile::encodeName(folder + "/.pikoran-lock").constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (lock.valid() && ::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) lock.reset();
    return lock;
}

}  // namespace

class RecordStoreTest : public QObject {
    Q_OBJECT

private slots:
    // Two saves asked for while another copy holds the lock: both wait in the store,
    // the window's thread goes on, and they reach the file in the order asked.
    void queuedSavesKeepTheirOrder_data() {
        QTest::addColumn<bool>("firstIsReset");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("a reset behind a new best") << false << QByteArray("0\r\nkeep\n");
        QTest::newRow("a new best behind a reset") << true << QByteArray("504000\r\nkeep\n");
    }
    void queuedSavesKeepTheirOrder() {
        QFETCH(bool, firstIsReset);
        QFETCH(QByteArray, expected);
        QTemporaryDir dir;
        const QString record = dir.filePath("hi.dat");
        QVERIFY(WriteFile(record, "1000\r\nkeep\n"));
        RecordStore store(record);
        QCOMPARE(store.read(), std::string("1000\r\nkeep\n"));
        QSignalSpy saved(&store, &RecordStore::saved);
        QSignalSpy failed(&store, &RecordStore::failed);
        QSignalSpy higher(&store, &RecordStore::higherOnDisk);

        UniqueFd lock = HoldLock(dir.path());
        QVERIFY(lock.valid());
        const SaveRecord reset{"0\r\nkeep\n", true};
        // Asked for after the reset was, so it is written over whatever is there.
        const SaveRecord best{"504000\r\nkeep\n", firstIsReset};
        store.save(firstIsReset ? reset : best);
        store.save(firstIsReset ? best : reset);
        QVERIFY(!store.idle());
        QTest::qWait(300);  // the event loop runs meanwhile; nothing is written
        QCOMPARE(ReadFile(record), QByteArray("1000\r\nkeep\n"));
        QCOMPARE(saved.size(), 0);
        lock.reset();
        QTRY_VERIFY_WITH_TIMEOUT(store.idle(), 10000);
        QCOMPARE(ReadFile(record), expected);
        QCOMPARE(saved.size(), 2);
        QCOMPARE(failed.size() + higher.size(), 0);
    }

    // Another user swaps the record for a link to a file of the player's, in a
    // program folder everyone may write: the save is refused with a message, the
    // file it points to stays as it was, and no lock file lands beside it.
    void aLinkInASharedFolderIsNeverWrittenThrough_data() {
        QTest::addColumn<mode_t>("mode");
        QTest::newRow("0777") << mode_t{0777};
        QTest::newRow("0777 with the sticky bit") << mode_t{01777};
    }
    void aLinkInASharedFolderIsNeverWrittenThrough() {
        QFETCH(mode_t, mode);
        QTemporaryDir shared, home;
        QVERIFY(::chmod(QFile::encodeName(shared.path()).constData(), mode) == 0);
        const QString record = shared.filePath("hi.dat");
        const QString notes = home.filePath("notes.txt");
        QVERIFY(WriteFile(record, "1000\r\n"));
        QVERIFY(WriteFile(notes, "my notes\n"));
        RecordStore store(record);
        QCOMPARE(store.read(), std::string("1000\r\n"));
        QVERIFY(QFile::remove(record));
        QVERIFY(QFile::link(notes, record));

        QSignalSpy failed(&store, &RecordStore::failed);
        for (const bool reset : {true, false}) store.save(SaveRecord{"2000\r\n", reset});
        QTRY_VERIFY_WITH_TIMEOUT(store.idle(), 10000);
        QCOMPARE(failed.size(), 2);
        const QString message = failed.first().first().toString();
        QVERIFY2(message.contains(record) && message.contains(QStringLiteral("リンク")), qPrintable(message));
        QCOMPARE(ReadFile(notes), QByteArray("my notes\n"));
        QVERIFY(QFileInfo(record).isSymLink());
        QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"notes.txt"});
        // Nor is it read through the link at the next start.
        const RecordStore restarted(record);
        QVERIFY_THROWS_EXCEPTION(pikoran::platform::PlatformError, (void)restarted.read());
    }

    // The temporary files a killed save left: removed at start-up when they are the
    // player's own regular files and no other copy is saving; nothing else goes.
    void staleTemporariesGoAtStartUp_data() {
        QTest::addColumn<bool>("otherCopySaving");
        QTest::newRow("no other copy") << false;
        QTest::newRow("another copy saving") << true;
    }
    void staleTemporariesGoAtStartUp() {
        QFETCH(bool, otherCopySaving);
        QTemporaryDir dir, elsewhere;
        const QString target = elsewhere.filePath("target");
        QVERIFY(WriteFile(dir.filePath("hi.dat"), "5\r\n"));
        for (const char* name : {"hi.dat.Ab3xYz", "hi.dat.000000", "hi.dat.ab", "hi.dat.Ab3xYz7", "other.Ab3xYz"})
            QVERIFY(WriteFile(dir.filePath(name), "left\r\n"));
        QVERIFY(WriteFile(target, "theirs"));
        QVERIFY(QFile::link(target, dir.filePath("hi.dat.Link00")));
        QVERIFY(QDir(dir.path()).mkdir("hi.dat.Fold00"));
        UniqueFd lock;
        if (otherCopySaving) QVERIFY((lock = HoldLock(dir.path())).valid());

        QCOMPARE(RecordStore(dir.filePath("hi.dat")).read(), std::string("5\r\n"));
        QStringList left = QDir(dir.path()).entryList({"hi.dat*", "other*"}, QDir::AllEntries | QDir::System);
        left.sort();
        QStringList expected{"hi.dat", "hi.dat.Ab3xYz7", "hi.dat.Fold00", "hi.dat.Link00", "hi.dat.ab", "other.Ab3xYz"};
        if (otherCopySaving) expected << "hi.dat.000000" << "hi.dat.Ab3xYz";
        expected.sort();
        QCOMPARE(left, expected);
        QCOMPARE(ReadFile(target), QByteArray("theirs"));
    }
};

QTEST_GUILESS_MAIN(RecordStoreTest)
#include "record_store_test.moc"
