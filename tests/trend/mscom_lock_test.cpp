// One station records a database's rings at a time, whatever happens to
// the file's folder and whoever ran the stations: this station in the test's
// process, the other in a process of its own (recorder_crash_child records
// flat out as the test's user; recorder_user_child is driven tick by tick as
// a user for whom file modes hold: nobody where the test runs as root, else
// the test's own user).

#include "db/LogCapture.h"
#include "db/TempDatabase.h"
#include "device/Met1.h"
#include "platform/db/Tables.h"
#include "trend/RecorderReset.h"
#include "trend/SteppedStation.h"
#include "trend/mscom.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kConn = QStringLiteral("lock-recorder");
// The rows of this station, and of the driven child, carry these.
constexpr float kMine = 4242;
constexpr float kStepChild = 777.5f;

constexpr auto kReadable = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
constexpr auto kOpenFolder =
    kReadable | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
constexpr auto kAnyoneWrites = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;

const QString kSetpriv = QStringLiteral("/usr/bin/setpriv");

bool AsRoot() { return ::geteuid() == 0; }

// Whether the stations' user may write path: nobody, where the test's own
// files are root's, goes by their modes for others.
bool StationsUserMayWrite(const QString& path)
{
    if (AsRoot())
        return QFile::permissions(path).testFlag(QFileDevice::WriteOther);
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

// recorder_crash_child: records flat out on its own clock until killed; its
// rows carry small whole numbers. Its log goes to its standard error. As
// the stations' user it runs as recorder_user_child does: under setpriv as
// nobody where the test runs as root, else as the test's own user.
class FlatOutStation {
public:
    explicit FlatOutStation(const QString& path, bool asStationsUser = false)
    {
        const QStringList args{path, QStringLiteral("0")};
        child_.setProcessChannelMode(QProcess::SeparateChannels);
        if (asStationsUser && AsRoot())
            child_.start(kSetpriv, QStringList{QStringLiteral("--reuid=65534"),
                                               QStringLiteral("--regid=65534"),
                                               QStringLiteral("--clear-groups"),
                                               QStringLiteral(RECORDER_CRASH_CHILD)}
                                       + args);
        else
            child_.start(QStringLiteral(RECORDER_CRASH_CHILD), args);
    }
    ~FlatOutStation() { End(SIGKILL); }
    // Whether it has run `ticks` ticks (a wide limit).
    bool Ran(int ticks)
    {
        QElapsedTimer clock;
        clock.start();
        while (out_.count('\n') < ticks && clock.elapsed() < 60000
               && child_.state() != QProcess::NotRunning) {
            child_.waitForReadyRead(50);
            out_ += child_.readAllStandardOutput();
        }
        return out_.count('\n') >= ticks;
    }
    void End(int signal)
    {
        if (child_.state() == QProcess::NotRunning)
            return;
        ::kill(static_cast<pid_t>(child_.processId()), signal);
        child_.waitForFinished(10000);
        log_ += QString::fromUtf8(child_.readAllStandardError());
    }
    const QString& Log() const { return log_; }
    qint64 Pid() const { return child_.processId(); }

private:
    QProcess child_;
    QByteArray out_;
    QString log_;
};

class RecorderLockTest : public ::testing::Test {
protected:
    void SetUp() override { ResetHandshake(); }
    void TearDown() override
    {
        rec.reset();
        db::CloseConnection(kConn);
        ResetHandshake();
        // Root's test folders are removed whatever the child left in them.
        QFile::setPermissions(t.folder(), kOpenFolder | QFileDevice::WriteOwner);
        QFile::setPermissions(folder(), kOpenFolder | QFileDevice::WriteOwner);
    }
    QString folder() const { return QFileInfo(t.path()).absolutePath(); }
    void load()
    {
        StatusValues.fill(kMine);
        rec = std::make_unique<mscom>([this] { return now; }, kConn, [this] { return steady; });
        rec->Timer1.stop();   // the tests tick by hand
    }
    void nextSecond()
    {
        now = now.addSecs(1);
        steady += 1000;
        StatusValues.fill(kMine);
        rec->Timer1_Timer();
    }
    // Seconds in which this station and the other one each tick once;
    // whether the other one may write the rings after the last.
    ::testing::AssertionResult secondsBeside(SteppedStation& other, int seconds, bool& holds)
    {
        for (int i = 0; i < seconds; ++i) {
            nextSecond();
            if (::testing::AssertionResult ticked = other.Tick(holds); !ticked)
                return ticked;
        }
        return ::testing::AssertionSuccess();
    }
    int rows(const char* which)
    {
        t.closeOutside();   // the file at the path now
        return t.scalar(QStringLiteral("select count(*) from pv_data where ShortPv0 %1")
                            .arg(QLatin1String(which)))
            .toInt();
    }
    int mine() { return rows("= 4242"); }
    int theChilds() { return rows("<> 4242"); }
    // A folder that nobody may reach, holding a file that anyone may write.
    void shareWithNobody(QFileDevice::Permissions folderMode)
    {
        t.closeOutside();
        ASSERT_TRUE(QFile::setPermissions(t.folder(), kOpenFolder | QFileDevice::WriteOwner));
        ASSERT_TRUE(QFile::setPermissions(folder(), folderMode));
        ASSERT_TRUE(QFile::setPermissions(t.path(), kReadable | kAnyoneWrites));
    }

    TempDatabase t;
    QDateTime now{QDate(2026, 3, 14), QTime(10, 0, 0)};
    qint64 steady = 0;
    std::unique_ptr<mscom> rec;
};

} // namespace

// The folder renamed, or removed and made again, under the running
// station: it makes a new file at the path and takes the rings of that one.
TEST_F(RecorderLockTest, AfterTheFolderWentTheStationHoldsTheRingsOfTheNewFile)
{
    for (const bool rename : {true, false}) {
        SCOPED_TRACE(rename ? "renamed" : "removed and made again");
        load();
        for (int i = 0; i < 3; ++i)
            nextSecond();
        ASSERT_EQ(mine(), 3);
        t.closeOutside();
        const QString old = folder() + QStringLiteral(".old");
        if (rename) {
            ASSERT_TRUE(QDir().rename(folder(), old));
        } else {
            ASSERT_TRUE(QDir(folder()).removeRecursively());
            ASSERT_TRUE(QDir().mkdir(folder()));
        }
        nextSecond();   // the new file, with empty rings
        ASSERT_EQ(mine(), 1);

        FlatOutStation other(t.path());
        ASSERT_TRUE(other.Ran(30));
        for (int i = 0; i < 3; ++i)
            nextSecond();
        other.End(SIGKILL);
        EXPECT_TRUE(rec->HoldsRings());
        EXPECT_EQ(theChilds(), 0);
        EXPECT_EQ(mine(), 4);   // one a second
        EXPECT_TRUE(other.Log().contains(QLatin1String("another station")))
            << other.Log().toStdString();

        // The next case starts from a fresh file.
        rec.reset();
        db::CloseConnection(kConn);
        t.closeOutside();
        QDir(old).removeRecursively();
        ASSERT_TRUE(QDir(folder()).removeRecursively());
        ASSERT_TRUE(db::InstallAt(t.path()));
    }
}

// A station that ended, however, holds nothing, whoever ran it: here it ran
// as root and is ended, and the one left runs as an ordinary user, on a
// shared file in a folder anyone may write but only the owner of a file may
// remove it from.
TEST_F(RecorderLockTest, AStationThatEndedAsAnotherUserHoldsNothing)
{
    for (const int signal : {SIGKILL, SIGTERM}) {
        SCOPED_TRACE(signal == SIGKILL ? "killed" : "terminated");
        t.exec(QStringLiteral("delete from pv_data"));
        ASSERT_NO_FATAL_FAILURE(shareWithNobody(kOpenFolder | kAnyoneWrites));
        ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 01777), 0);
        FlatOutStation first(t.path());
        ASSERT_TRUE(first.Ran(30));

        SteppedStation left(t.path(), true);
        bool holds = true;
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(left.Tick(holds));
            EXPECT_FALSE(holds);
        }
        EXPECT_EQ(left.Logged(QStringLiteral("another station (process %1)").arg(first.Pid())).size(), 1);
        first.End(signal);
        const int firstRows = theChilds();

        // Taken over at the next try, ten seconds after the first.
        int tick = 2;
        while (!holds && tick < 12) {
            ASSERT_TRUE(left.Tick(holds));
            ++tick;
        }
        ASSERT_TRUE(holds) << "not taken over in " << tick << " ticks";
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(left.Tick(holds));
            EXPECT_TRUE(holds);
        }
        EXPECT_EQ(rows("= 777.5"), 5);   // one a second from the take-over on
        EXPECT_EQ(theChilds() - rows("= 777.5"), firstRows);
        EXPECT_EQ(left.Logged(QStringLiteral("the other station has ended")).size(), 1);
    }
}

// The file and its journals writable by anyone, in a folder that the
// stations' user may not write: no file can be made beside it, and still a
// second station records nothing.
TEST_F(RecorderLockTest, WhereNothingCanBeMadeBesideTheFileASecondStationStillRecordsNothing)
{
    if (AsRoot() && !QFileInfo(kSetpriv).isExecutable())
        GTEST_SKIP() << "no setpriv here to run a second station as nobody";
    ASSERT_NO_FATAL_FAILURE(shareWithNobody(kOpenFolder | kAnyoneWrites));
    // A reader of the test's keeps the journals there (rows() leaves it
    // open); they are made before the folder is closed.
    ASSERT_EQ(rows("is not null"), 0);
    for (const char* journal : {"-wal", "-shm"})
        ASSERT_EQ(QFile::permissions(t.path() + QLatin1String(journal)) & kAnyoneWrites, kAnyoneWrites)
            << journal << ": the stations could not write at all";
    ASSERT_TRUE(QFile::setPermissions(folder(), kOpenFolder));
    ASSERT_FALSE(StationsUserMayWrite(folder())) << "the folder is still writable for the stations";

    SteppedStation first(t.path(), true);
    bool holds = false;
    ASSERT_TRUE(first.Tick(holds));
    EXPECT_TRUE(holds);
    FlatOutStation second(t.path(), true);
    ASSERT_TRUE(second.Ran(30));
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(first.Tick(holds));
        EXPECT_TRUE(holds);
    }
    second.End(SIGKILL);
    EXPECT_EQ(rows("= 777.5"), 4);   // one a second, the first station's alone
    EXPECT_EQ(rows("not in (4242, 777.5)"), 0);
    EXPECT_TRUE(second.Log().contains(QLatin1String("another station"))) << second.Log().toStdString();
    EXPECT_TRUE(first.Logged(QString()).isEmpty()) << first.Logged(QString()).join(u'\n').toStdString();
}

// Nothing of the lock is beside the file, so nothing there can be deleted
// from under the running station.
TEST_F(RecorderLockTest, NothingBesideTheFileHoldsTheRings)
{
    load();
    nextSecond();
    t.closeOutside();
    const QStringList beside =
        QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    EXPECT_EQ(beside, (QStringList{QStringLiteral("Rdatabj.db"), QStringLiteral("Rdatabj.db-shm"),
                                   QStringLiteral("Rdatabj.db-wal")}));
    // Whatever else is there goes, as a careless clean-up would remove it.
    for (const QString& name : beside) {
        if (name != QLatin1String("Rdatabj.db") && name != QLatin1String("Rdatabj.db-wal")
            && name != QLatin1String("Rdatabj.db-shm")) {
            ASSERT_TRUE(QFile::remove(folder() + u'/' + name));
        }
    }

    FlatOutStation other(t.path());
    ASSERT_TRUE(other.Ran(30));
    for (int i = 0; i < 3; ++i)
        nextSecond();
    other.End(SIGKILL);
    EXPECT_EQ(theChilds(), 0);
    EXPECT_EQ(mine(), 4);
}

// A station that cannot write the file does not keep the rings from one
// that can, whichever started first.
TEST_F(RecorderLockTest, AStationThatCannotWriteTheFileLeavesTheRingsToOneThatCan)
{
    t.closeOutside();
    ASSERT_TRUE(QFile::setPermissions(t.folder(), kOpenFolder | QFileDevice::WriteOwner));
    ASSERT_TRUE(QFile::setPermissions(folder(), kOpenFolder | kAnyoneWrites));
    ASSERT_TRUE(QFile::setPermissions(t.path(), kReadable));
    SteppedStation reader(t.path(), false);
    bool holds = false;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(reader.Tick(holds));

    // Writable for the test's own station, and still not for the reader's
    // connection, opened read-only.
    ASSERT_TRUE(QFile::setPermissions(t.path(), kReadable | QFileDevice::WriteOwner));
    load();
    ASSERT_TRUE(secondsBeside(reader, 5, holds));
    EXPECT_TRUE(rec->HoldsRings());
    EXPECT_EQ(mine(), 5);
    EXPECT_EQ(theChilds(), 0);
}

// A file that the station cannot open for the lock (its permissions changed
// after the connection opened): the station records as before there was a
// lock, says so once, and tries again only as often as before.
TEST_F(RecorderLockTest, WhereTheLockCannotBeTakenTheStationSaysSoOnceAndRecords)
{
    ASSERT_NO_FATAL_FAILURE(shareWithNobody(kOpenFolder | kAnyoneWrites));
    SteppedStation station(t.path(), true);
    ASSERT_TRUE(station.Loaded());
    ASSERT_TRUE(QFile::setPermissions(t.path(), kAnyoneWrites));
    bool holds = false;
    for (int i = 0; i < 12; ++i) {
        ASSERT_TRUE(station.Tick(holds));
        EXPECT_TRUE(holds);
    }
    ASSERT_TRUE(QFile::setPermissions(t.path(), kReadable | kAnyoneWrites));
    EXPECT_EQ(rows("= 777.5"), 12);
    const QStringList lines = station.Logged(QStringLiteral("warning"));
    EXPECT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_EQ(station.Logged(QStringLiteral("cannot be locked (Permission denied)")).size(), 1);
}

// A station that cannot write says only what it does, and takes no lock it
// could not use: beside a station that records, and after it ended, it
// neither claims the rings nor keeps them from the other for an instant.
// Once the file can be written, its new connection asks for the lock before
// it stores a row, and it records only after the other station has ended.
TEST_F(RecorderLockTest, AStationThatCannotWriteSaysOnlyWhatItDoes)
{
    ASSERT_NO_FATAL_FAILURE(shareWithNobody(kOpenFolder | kAnyoneWrites));
    load();
    nextSecond();
    ASSERT_TRUE(rec->HoldsRings());
    ASSERT_TRUE(QFile::setPermissions(t.path(), kReadable));
    SteppedStation reader(t.path(), false);
    ASSERT_TRUE(reader.Loaded());
    bool holds = false;
    ASSERT_TRUE(secondsBeside(reader, 3, holds));
    // The station that records ends; the other one tries its connection
    // again every ten seconds, still read-only.
    rec.reset();
    db::CloseConnection(kConn);
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(reader.Tick(holds));
    EXPECT_EQ(theChilds(), 0);
    EXPECT_EQ(reader.Logged(QStringLiteral("another station")), QStringList());
    EXPECT_EQ(reader.Logged(QStringLiteral("has ended")), QStringList());
    EXPECT_EQ(reader.Logged(QStringLiteral("records the rings")), QStringList());
    const QStringList said = reader.Logged(QString());
    ASSERT_EQ(said.size(), 1) << said.join(u'\n').toStdString();
    EXPECT_TRUE(said[0].contains(QLatin1String("the ring rows: cannot be stored (attempt to write a readonly"))) << said[0].toStdString();
    // Not even for an instant: held between two of its own steps, the lock
    // would still turn away a station that tried it then.
    EXPECT_EQ(reader.LockTries(), 0);

    // The file is made writable for the other station, and a station
    // records again (its journals as writable as the file): the other's
    // next connection may write, but the rings are taken.
    ASSERT_TRUE(QFile::setPermissions(t.path(), kReadable | kAnyoneWrites));
    load();
    nextSecond();
    ASSERT_TRUE(secondsBeside(reader, 12, holds));
    EXPECT_FALSE(holds);
    EXPECT_EQ(theChilds(), 0);
    EXPECT_EQ(reader.Logged(QStringLiteral("another station (process %1)").arg(::getpid())).size(), 1);
    EXPECT_EQ(reader.Logged(QStringLiteral("has ended")), QStringList());

    // It ends: the other station takes the rings at its next try, and says
    // so with its first row.
    rec.reset();
    db::CloseConnection(kConn);
    int tick = 0;
    while (!holds && tick < 12) {
        ASSERT_TRUE(reader.Tick(holds));
        ++tick;
    }
    ASSERT_TRUE(holds) << "not taken over in " << tick << " ticks";
    ASSERT_TRUE(reader.Tick(holds));
    EXPECT_GT(theChilds(), 0) << reader.Logged(QString()).join(u'\n').toStdString();
    EXPECT_EQ(reader.Logged(QStringLiteral("the other station has ended: this one records")).size(), 1);
    EXPECT_EQ(reader.Logged(QStringLiteral("the ring rows: stored again")).size(), 1);
}

// A station whose connection turns read-only lets the rings go at once. Here
// the path it records through, a link, is pointed at a file it may only
// read; a station on the file it recorded into takes the rings over at its
// next try, within ten seconds.
TEST_F(RecorderLockTest, AStationWhoseConnectionTurnsReadOnlyLetsTheRingsGo)
{
    ASSERT_NO_FATAL_FAILURE(shareWithNobody(kOpenFolder | kAnyoneWrites));
    const QString link = folder() + QStringLiteral("/through.db");
    ASSERT_EQ(::symlink("Rdatabj.db", QFile::encodeName(link).constData()), 0);
    SteppedStation away(link, true);
    bool holds = false;
    ASSERT_TRUE(away.Tick(holds));
    ASSERT_TRUE(holds);
    ASSERT_EQ(rows("= 777.5"), 1);
    load();
    nextSecond();
    ASSERT_FALSE(rec->HoldsRings());

    t.exec(QStringLiteral("vacuum into ?"), {folder() + QStringLiteral("/readonly.db")});
    ASSERT_TRUE(QFile::setPermissions(folder() + QStringLiteral("/readonly.db"), kReadable));
    const QString next = link + QStringLiteral(".next");
    ASSERT_EQ(::symlink("readonly.db", QFile::encodeName(next).constData()), 0);
    ASSERT_EQ(::rename(QFile::encodeName(next).constData(), QFile::encodeName(link).constData()), 0);
    const int tries = away.LockTries();
    int second = 0;
    while (!rec->HoldsRings() && second < 12) {
        ASSERT_TRUE(away.Tick(holds));
        nextSecond();
        ++second;
    }
    ASSERT_TRUE(rec->HoldsRings()) << "not taken over in " << second << " seconds";
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(away.Tick(holds));
        nextSecond();
    }
    const std::string awaysLog = away.Logged(QString()).join(u'\n').toStdString();
    EXPECT_EQ(mine(), 4);   // one a second from the take-over on
    EXPECT_EQ(rows("= 777.5"), 1) << awaysLog;
    EXPECT_EQ(away.LockTries(), tries) << awaysLog;
    EXPECT_EQ(away.Logged(QStringLiteral("the ring rows: cannot be stored (attempt to write a readonly")).size(), 1)
        << awaysLog;
}

namespace {

// Journals that a station may not write belong to another user than the
// station's: the station mends its own user's journals before it opens
// them.
bool TwoUsers()
{
    return AsRoot() && QFileInfo(kSetpriv).isExecutable();
}
const char* const kNeedsTwoUsers =
    "journals a station may not write are another user's: the test runs the stations as root "
    "and as nobody";

} // namespace

// A station that may write the file but not its journals (another user's,
// left by a station that was killed) stores nothing there, so it takes no
// lock, not even beside a station that writes flat out; and a new station
// of the journals' owner records a row a second, told of no other station.
// (That station gives its journals the file's modes, so the other one may
// write from its next connection on, and is refused the lock.)
TEST_F(RecorderLockTest, AStationThatCannotWriteTheJournalsLeavesTheRingsToTheirOwner)
{
    if (!TwoUsers())
        GTEST_SKIP() << kNeedsTwoUsers;
    ASSERT_NO_FATAL_FAILURE(shareWithNobody(kOpenFolder | kAnyoneWrites));
    ASSERT_TRUE(QFile::setPermissions(t.path(), kReadable));
    FlatOutStation owner(t.path());
    ASSERT_TRUE(owner.Ran(30));
    SteppedStation reader(t.path(), false);
    ASSERT_TRUE(reader.Loaded());
    ASSERT_TRUE(QFile::setPermissions(t.path(), kReadable | kAnyoneWrites));
    bool holds = false;
    for (int i = 0; i < 12; ++i)   // its connections opened again on a file it may write
        ASSERT_TRUE(reader.Tick(holds));
    EXPECT_EQ(reader.LockTries(), 0);
    owner.End(SIGKILL);
    for (const char* journal : {"-wal", "-shm"}) {
        const QString name = t.path() + QLatin1String(journal);
        ASSERT_TRUE(QFileInfo::exists(name)) << journal;
        ASSERT_FALSE(StationsUserMayWrite(name)) << journal;
    }

    LogCapture log("zc4160.");
    load();
    ASSERT_TRUE(secondsBeside(reader, 12, holds));
    EXPECT_TRUE(rec->HoldsRings());
    EXPECT_EQ(mine(), 12);
    EXPECT_EQ(rows("= 777.5"), 0);
    EXPECT_TRUE(log.warnings().isEmpty()) << log.warnings().join(u'\n').toStdString();
    const QStringList said = reader.Logged(QString());
    ASSERT_FALSE(said.isEmpty());
    EXPECT_TRUE(said[0].contains(QLatin1String("the ring rows: cannot be stored (attempt to write a readonly")))
        << said[0].toStdString();
    const QString truth = QStringLiteral("another station (process %1)").arg(::getpid());
    for (const QString& line : said.mid(1))
        EXPECT_TRUE(line.contains(truth)) << line.toStdString();
}

// The file and its journals shared after a station that may only read
// opened them: its process has mapped the journals' shared memory read-only
// for every connection to the file, its window's too. Once the station that
// recorded ends, it records by itself within about ten seconds, as a fresh
// start would, and says only that its rows are stored again.
TEST_F(RecorderLockTest, AStationRecordsByItselfOnceTheFileAndItsJournalsAreShared)
{
    if (!TwoUsers())
        GTEST_SKIP() << kNeedsTwoUsers;
    ASSERT_NO_FATAL_FAILURE(shareWithNobody(kOpenFolder | kAnyoneWrites));
    ASSERT_TRUE(QFile::setPermissions(t.path(), kReadable));
    load();
    nextSecond();
    ASSERT_TRUE(rec->HoldsRings());
    SteppedStation reader(t.path(), false);
    ASSERT_TRUE(reader.Loaded());
    bool holds = false;
    ASSERT_TRUE(secondsBeside(reader, 3, holds));
    for (const char* journal : {"", "-wal", "-shm"}) {
        const QString name = t.path() + QLatin1String(journal);
        ASSERT_FALSE(StationsUserMayWrite(name)) << journal;
        ASSERT_TRUE(QFile::setPermissions(name, kReadable | kAnyoneWrites)) << journal;
    }
    rec.reset();
    db::CloseConnection(kConn);

    int second = 0;
    while (rows("= 777.5") == 0 && second < 12) {
        ASSERT_TRUE(reader.Tick(holds));
        ++second;
    }
    ASSERT_GT(rows("= 777.5"), 0) << "nothing recorded in " << second << " seconds:\n"
                                  << reader.Logged(QString()).join(u'\n').toStdString();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(reader.Tick(holds));
    EXPECT_EQ(rows("= 777.5"), 4);   // one a second from then on
    EXPECT_EQ(reader.Logged(QStringLiteral("another station")), QStringList());
    EXPECT_EQ(reader.Logged(QStringLiteral("has ended")), QStringList());
    EXPECT_EQ(reader.Logged(QStringLiteral("the ring rows: stored again")).size(), 1);
}

// A connection that passed its probe and is refused later (here it turns
// query-only): the station lets the rings go at once and, as one that
// cannot write, neither asks for them nor speaks of another station; the
// other station takes them at its next try. The station's next connection
// can write, and finds them taken: it stores no ring row while the other
// station holds them.
TEST_F(RecorderLockTest, AConnectionRefusedAfterItsProbeLetsTheRingsGo)
{
    ASSERT_NO_FATAL_FAILURE(shareWithNobody(kOpenFolder | kAnyoneWrites));
    load();
    nextSecond();
    ASSERT_TRUE(rec->HoldsRings());
    SteppedStation other(t.path(), true);
    bool holds = true;
    ASSERT_TRUE(other.Tick(holds));
    ASSERT_FALSE(holds);
    ASSERT_EQ(mine(), 1);

    LogCapture log("zc4160.");
    QSqlQuery refuse(QSqlDatabase::database(kConn, false));
    ASSERT_TRUE(refuse.exec(QStringLiteral("PRAGMA query_only=1"))) << refuse.lastError().text().toStdString();
    // The station's spacing clock stands still, so that its connection is
    // not opened again before the other station has tried the lock.
    auto secondOfMine = [&] {
        now = now.addSecs(1);
        StatusValues.fill(kMine);
        rec->Timer1_Timer();
    };
    int second = 0;
    while (!holds && second < 12) {
        secondOfMine();
        ASSERT_TRUE(other.Tick(holds));
        ++second;
    }
    ASSERT_TRUE(holds) << "not taken over in " << second << " seconds";
    secondOfMine();
    EXPECT_EQ(mine(), 1);
    ASSERT_EQ(log.warnings().size(), 1) << log.warnings().join(u'\n').toStdString();
    EXPECT_TRUE(log.Warned(0, QStringLiteral("the ring rows: cannot be stored (attempt to write a readonly")));

    // Its connection is opened again: it can write, and is refused the lock.
    steady += db::ReopenSpacingMs;
    const int others = rows("= 777.5");
    for (int i = 0; i < 3; ++i) {
        secondOfMine();
        ASSERT_TRUE(other.Tick(holds));
        EXPECT_TRUE(holds);
    }
    EXPECT_FALSE(rec->HoldsRings());
    EXPECT_EQ(mine(), 1);
    EXPECT_EQ(rows("= 777.5"), others + 3);   // one a second, the other station's
    EXPECT_EQ(log.warnings().filter(QStringLiteral("another station")).size(), 1)
        << log.warnings().join(u'\n').toStdString();
}

// The station's path is a link, and the shared memory of the file behind it
// is read-only for the station's user when its window's connection, then
// its recorder's, open: the process maps it read-only for both (the link
// hides it from the mend of the station's own journals). Made writable, it
// is mapped anew only once every connection of the process to the file has
// closed: the recorder opens all of them again, and records within about
// ten seconds. An ordinary user's run has this as well as root's.
TEST_F(RecorderLockTest, AReadOnlySharedMemoryIsMappedAnewWithEveryConnection)
{
    ASSERT_NO_FATAL_FAILURE(shareWithNobody(kOpenFolder | kAnyoneWrites));
    const QString link = folder() + QStringLiteral("/through.db");
    ASSERT_EQ(::symlink("Rdatabj.db", QFile::encodeName(link).constData()), 0);
    // The test's reader keeps the journals there while it lives.
    ASSERT_EQ(rows("is not null"), 0);
    const QString shm = t.path() + QStringLiteral("-shm");
    ASSERT_TRUE(QFile::setPermissions(t.path() + QStringLiteral("-wal"), kReadable | kAnyoneWrites));
    ASSERT_TRUE(QFile::setPermissions(shm, kReadable));
    ASSERT_FALSE(StationsUserMayWrite(shm));

    SteppedStation station(link, true);
    bool holds = false;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(station.Tick(holds));
    ASSERT_EQ(rows("= 777.5"), 0) << "the shared memory was not mapped read-only";
    ASSERT_EQ(station.Logged(QStringLiteral("the ring rows: cannot be stored (attempt to write a readonly")).size(), 1)
        << station.Logged(QString()).join(u'\n').toStdString();

    ASSERT_TRUE(QFile::setPermissions(shm, kReadable | kAnyoneWrites));
    int second = 3;
    while (rows("= 777.5") == 0 && second < 14) {
        ASSERT_TRUE(station.Tick(holds));
        ++second;
    }
    ASSERT_GT(rows("= 777.5"), 0) << "nothing recorded in " << second << " seconds:\n"
                                  << station.Logged(QString()).join(u'\n').toStdString();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(station.Tick(holds));
    EXPECT_EQ(rows("= 777.5"), 4);   // one a second from then on
    EXPECT_EQ(station.Logged(QStringLiteral("the ring rows: stored again")).size(), 1);
}
