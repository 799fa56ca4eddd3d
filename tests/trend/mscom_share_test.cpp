// Two users share a database: A owns the file (0644), B may only read it.
// Whatever B's station or B's sqlite3 shell does beside it, A's station
// records; nothing of B's stays beside the file. Both in a group folder
// (setgid 2775, A's, both users in its group) and in a folder every user
// may write (sticky 1777). The stations are recorder_user_child, driven
// tick by tick, under setpriv as the two users: only root can start them
// so.

#include "platform/db/ReadOnlyReader.h"
#include "platform/db/DatabaseFile.h"
#include "trend/SteppedStation.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kSetpriv = QStringLiteral("/usr/bin/setpriv");
// The group both users are in; A's and B's own primary groups differ.
constexpr gid_t kGroup = 4242;
struct User {
    uid_t uid;
    gid_t gid;
};
constexpr User kOwner{4243, 4243};   // A
constexpr User kReader{65534, 65534};   // B, nobody

QString Sqlite3() { return QStandardPaths::findExecutable(QStringLiteral("sqlite3")); }

QStringList As(const User& u)
{
    return {QStringLiteral("--reuid=%1").arg(u.uid), QStringLiteral("--regid=%1").arg(u.gid),
            QStringLiteral("--groups=%1").arg(kGroup)};
}

// A station of user's, as recorder_user_child steps it.
class Station : public SteppedStation {
public:
    Station(const QString& path, const User& user, bool writable) : SteppedStation(path, writable, As(user)) {}
};

enum class Folder { Group, Sticky };

class SharedDatabaseTest : public ::testing::TestWithParam<Folder> {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0 || !QFileInfo(kSetpriv).isExecutable())
            GTEST_SKIP() << "two users are needed: the test runs its stations as two users "
                            "through setpriv, which only root may do";
        ASSERT_TRUE(dir_.isValid());
        ASSERT_EQ(::chmod(QFile::encodeName(dir_.path()).constData(), 0755), 0);
        folder_ = dir_.path() + QStringLiteral("/shared");
        const QByteArray folder = QFile::encodeName(folder_);
        ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
        if (GetParam() == Folder::Group) {
            ASSERT_EQ(::chown(folder.constData(), kOwner.uid, kGroup), 0);
            ASSERT_EQ(::chmod(folder.constData(), 02775), 0);
        } else {
            ASSERT_EQ(::chmod(folder.constData(), 01777), 0);
        }
        // A's station made it: A's, with A's usual mode.
        path_ = folder_ + QStringLiteral("/station.db");
        ASSERT_TRUE(db::InstallAt(path_));
        const QByteArray file = QFile::encodeName(path_);
        ASSERT_EQ(::chown(file.constData(), kOwner.uid, GetParam() == Folder::Group ? kGroup : kOwner.gid), 0);
        ASSERT_EQ(::chmod(file.constData(), 0644), 0);
    }
    void TearDown() override { db::CloseConnection(kLook); }

    // A's rows (the child's carry 777.5), once the stations ended. Only
    // then: root's SQLite gives the journals it opens to the file's owner,
    // which would hide B's.
    int Rows(const QString& which = QStringLiteral("ShortPv1 = 777.5"))
    {
        int n = -1;
        db::OpenReadOnlyConnection(kLook, path_);
        db::ReadConsistent(kLook, [&](QSqlDatabase& d) {
            QSqlQuery q(d);
            n = q.exec(QStringLiteral("select count(*) from pv_data where ") + which) && q.next()
                    ? q.value(0).toInt()
                    : -1;
            return n >= 0;
        });
        db::CloseConnection(kLook);
        return n;
    }

    // B's sqlite3 shell, with the arguments given; whether it ran.
    ::testing::AssertionResult Shell(const QStringList& args)
    {
        QProcess shell;
        shell.start(kSetpriv, As(kReader) << Sqlite3() << args);
        if (!shell.waitForFinished(30000) || shell.exitCode() != 0)
            return ::testing::AssertionFailure() << shell.readAllStandardError().toStdString();
        return ::testing::AssertionSuccess();
    }

    // B's shell writes row 60001 while B may write the file, and keeps it
    // in its log at its close (B's -wal and -shm); the file is then A's
    // alone again to write.
    void LeaveARowInTheReadersLog()
    {
        const QByteArray file = QFile::encodeName(path_);
        ASSERT_EQ(::chmod(file.constData(), 0666), 0);
        ASSERT_TRUE(Shell({path_, QStringLiteral(".dbconfig no_ckpt_on_close on"),
                           QStringLiteral("insert into pv_data (w_id) values (60001)")}));
        ASSERT_EQ(::chmod(file.constData(), 0644), 0);
    }

    // The files beside the database that belong to B.
    QStringList ReadersFiles() const
    {
        QStringList found;
        for (const QFileInfo& f : QDir(folder_).entryInfoList(QDir::Files | QDir::Hidden)) {
            struct stat st {};
            if (::stat(QFile::encodeName(f.filePath()).constData(), &st) == 0 && st.st_uid == kReader.uid)
                found << f.fileName();
        }
        return found;
    }

    // Both stations tick once a second, A first; A records each second (as
    // its window reads its rows) and B sees A's rows, never a torn state,
    // and takes no lock.
    void SecondsBeside(Station& owner, Station* reader, int seconds)
    {
        for (int i = 0; i < seconds; ++i) {
            const int before = owner.Seen();
            ASSERT_TRUE(owner.Tick());
            EXPECT_TRUE(owner.Holds());
            EXPECT_EQ(owner.Seen(), before + 1) << owner.Logged(QString()).join(u'\n').toStdString();
            EXPECT_FALSE(owner.Torn());
            if (!reader)
                continue;
            ASSERT_TRUE(reader->Tick());
            EXPECT_EQ(reader->Seen(), owner.Seen());
            EXPECT_FALSE(reader->Torn());
            EXPECT_EQ(reader->LockTries(), 0);
            EXPECT_EQ(ReadersFiles(), QStringList());
        }
    }

    const QString kLook = QStringLiteral("test-look");
    QTemporaryDir dir_;
    QString folder_;
    QString path_;
};

} // namespace

TEST_P(SharedDatabaseTest, AStationThatMayOnlyReadLeavesTheOwnersStationItsFile)
{
    // B first, alone: it reads and makes nothing.
    auto reader = std::make_unique<Station>(path_, kReader, false);
    ASSERT_TRUE(reader->Loaded());
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(reader->Tick());
        EXPECT_EQ(reader->Seen(), 0);
    }
    EXPECT_EQ(QDir(folder_).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("station.db")});

    // A beside it, then after its end.
    auto owner = std::make_unique<Station>(path_, kOwner, true);
    ASSERT_TRUE(owner->Loaded());
    ASSERT_TRUE(owner->Tick());
    EXPECT_EQ(owner->Seen(), 1);
    ASSERT_NO_FATAL_FAILURE(SecondsBeside(*owner, reader.get(), 12));
    reader.reset();
    EXPECT_EQ(ReadersFiles(), QStringList());
    ASSERT_NO_FATAL_FAILURE(SecondsBeside(*owner, nullptr, 3));
    owner.reset();

    // B again, then a fresh start of A beside it.
    reader = std::make_unique<Station>(path_, kReader, false);
    ASSERT_TRUE(reader->Loaded());
    ASSERT_TRUE(reader->Tick());
    owner = std::make_unique<Station>(path_, kOwner, true);
    ASSERT_TRUE(owner->Loaded());
    ASSERT_TRUE(owner->Tick());
    EXPECT_EQ(owner->Seen(), 17);
    ASSERT_NO_FATAL_FAILURE(SecondsBeside(*owner, reader.get(), 3));
    EXPECT_EQ(owner->Logged(QStringLiteral("warning")), QStringList());
    owner.reset();
    reader.reset();
    EXPECT_EQ(ReadersFiles(), QStringList());
    EXPECT_EQ(Rows(), 20);
}

// B's sqlite3 shell, with -readonly, leaves B's journals beside the file.
// A's station removes them where the folder lets it and records within
// about ten seconds; where it may not, it says so in one line, and records
// once they are gone.
TEST_P(SharedDatabaseTest, JournalsThatAnotherUsersReaderLeftKeepNoStationFromItsFile)
{
    if (Sqlite3().isEmpty())
        GTEST_SKIP() << "no sqlite3 shell here (scripts/deps.sh installs it)";
    ASSERT_TRUE(Shell({QStringLiteral("-readonly"), path_, QStringLiteral("select count(*) from pv_data")}));
    const QStringList left{QStringLiteral("station.db-shm"), QStringLiteral("station.db-wal")};
    ASSERT_EQ(ReadersFiles(), left) << "the shell left nothing of its user's: nothing to show";

    Station owner(path_, kOwner, true);
    ASSERT_TRUE(owner.Loaded());
    int seconds = 0;
    while (owner.Seen() <= 0 && seconds < 22) {
        ASSERT_TRUE(owner.Tick());
        ++seconds;
    }
    const QString said = owner.Logged(QString()).join(u'\n');
    if (GetParam() == Folder::Group) {
        ASSERT_LE(seconds, 11) << said.toStdString();
        EXPECT_EQ(ReadersFiles(), QStringList());
        EXPECT_EQ(owner.Logged(QStringLiteral("removed the journal")).size(), 2) << said.toStdString();
        ASSERT_NO_FATAL_FAILURE(SecondsBeside(owner, nullptr, 3));
        return;
    }
    // Two tries to open again in 22 seconds, one line.
    EXPECT_EQ(owner.Seen(), 0);
    const QStringList lines = owner.Logged(QStringLiteral("journals of user nobody"));
    ASSERT_EQ(lines.size(), 1) << said.toStdString();
    EXPECT_TRUE(lines[0].contains(path_ + QStringLiteral("-wal"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("rm "))) << lines[0].toStdString();
    EXPECT_EQ(ReadersFiles(), left);

    // Done as it says.
    ASSERT_TRUE(QFile::remove(path_ + QStringLiteral("-wal")));
    ASSERT_TRUE(QFile::remove(path_ + QStringLiteral("-shm")));
    seconds = 0;
    while (owner.Seen() <= 0 && seconds < 12) {
        ASSERT_TRUE(owner.Tick());
        ++seconds;
    }
    EXPECT_LE(seconds, 11) << owner.Logged(QString()).join(u'\n').toStdString();
    ASSERT_NO_FATAL_FAILURE(SecondsBeside(owner, nullptr, 3));
}

// A -wal of B's that holds a row the file lacks (B could write the file
// then, and its shell kept the log at its close) is never removed: one
// line says so, and A records once both journals are made writable for it,
// with B's row kept.
TEST_P(SharedDatabaseTest, AJournalOfAnotherUserThatHoldsRowsIsNeverRemoved)
{
    if (Sqlite3().isEmpty())
        GTEST_SKIP() << "no sqlite3 shell here (scripts/deps.sh installs it)";
    ASSERT_NO_FATAL_FAILURE(LeaveARowInTheReadersLog());
    const QString wal = path_ + QStringLiteral("-wal");
    const QString shm = path_ + QStringLiteral("-shm");
    for (const QString& journal : {wal, shm})
        ASSERT_TRUE(QFile::setPermissions(journal, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                       | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const qint64 size = QFileInfo(wal).size();
    ASSERT_GT(size, 0) << "the shell left no row in its log: nothing to show";

    Station owner(path_, kOwner, true);
    ASSERT_TRUE(owner.Loaded());
    for (int i = 0; i < 22; ++i) {
        ASSERT_TRUE(owner.Tick());
        EXPECT_EQ(owner.Seen(), 1);   // B's row, through B's log
    }
    EXPECT_EQ(QFileInfo(wal).size(), size);
    EXPECT_EQ(ReadersFiles(), (QStringList{QStringLiteral("station.db-shm"), QStringLiteral("station.db-wal")}));
    const QStringList lines = owner.Logged(QStringLiteral("holds changes"));
    ASSERT_EQ(lines.size(), 1) << owner.Logged(QString()).join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].contains(wal) && lines[0].contains(QStringLiteral("user nobody")))
        << lines[0].toStdString();

    // Done as it says.
    for (const QString& journal : {wal, shm})
        ASSERT_EQ(::chmod(QFile::encodeName(journal).constData(), 0666), 0);
    int seconds = 0;
    while (owner.Seen() <= 1 && seconds < 12) {
        ASSERT_TRUE(owner.Tick());
        ++seconds;
    }
    EXPECT_LE(seconds, 11) << owner.Logged(QString()).join(u'\n').toStdString();
    owner.End();
    EXPECT_GT(Rows(), 0);
    EXPECT_EQ(Rows(QStringLiteral("w_id = 60001")), 1);
}

// A log left alone beside the file, with a row in it (its -shm gone): a
// station that may only read reads the file without it, and makes no
// journal to go with it, neither for its windows nor for its recorder.
TEST_P(SharedDatabaseTest, AStationThatMayOnlyReadMakesNothingBesideALogLeftAlone)
{
    if (Sqlite3().isEmpty())
        GTEST_SKIP() << "no sqlite3 shell here (scripts/deps.sh installs it)";
    ASSERT_NO_FATAL_FAILURE(LeaveARowInTheReadersLog());
    ASSERT_TRUE(QFile::remove(path_ + QStringLiteral("-shm")));
    ASSERT_EQ(::chown(QFile::encodeName(path_ + QStringLiteral("-wal")).constData(), kOwner.uid, kOwner.gid), 0);
    ASSERT_GT(QFileInfo(path_ + QStringLiteral("-wal")).size(), 0);

    Station reader(path_, kReader, false);
    ASSERT_TRUE(reader.Loaded());
    for (int i = 0; i < 12; ++i) {
        ASSERT_TRUE(reader.Tick());
        EXPECT_EQ(reader.Seen(), 0);
        EXPECT_FALSE(reader.Torn());
    }
    EXPECT_EQ(reader.LockTries(), 0);
    EXPECT_EQ(ReadersFiles(), QStringList());
    EXPECT_FALSE(QFileInfo::exists(path_ + QStringLiteral("-shm")));
}

INSTANTIATE_TEST_SUITE_P(Folders, SharedDatabaseTest, ::testing::Values(Folder::Group, Folder::Sticky),
                         [](const ::testing::TestParamInfo<Folder>& param) {
                             return param.param == Folder::Group ? std::string("SetgidGroupFolder")
                                                                : std::string("StickyFolder");
                         });
