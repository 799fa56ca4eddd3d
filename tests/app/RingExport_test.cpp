// The export of a ring as CSV: the rows in time order across the wrap, both
// rings, the time bounds, values that read back to the stored single, bad
// input refused with nothing made or changed, a reader of the output that
// goes away, memory that does not grow with the rows, and the export beside
// a station of another user that records into the file.

#include "app/RingExport.h"
#include "app/RingFile.h"
#include "db/TempDatabase.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryFile>
#include <charconv>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

const QDateTime kOldest(QDate(2026, 3, 14), QTime(0, 0, 0));
constexpr int32_t kHead = 30000;
constexpr int kFull = db::ring::MaxId;
constexpr uint32_t kShortSalt = 1, kLongSalt = 2;
const QString kSetpriv = QStringLiteral("/usr/bin/setpriv");

bool AsRoot() { return ::geteuid() == 0; }

struct Outcome {
    int status = -1;
    QByteArray out, err;
    long maxRssKb = 0;
    QList<QByteArray> Lines() const
    {
        QList<QByteArray> lines = out.split('\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
};

// The export in this process, its output in files.
Outcome Export(const QStringList& args)
{
    QTemporaryFile out, err;
    EXPECT_TRUE(out.open() && err.open());
    Outcome o;
    o.status = ringexport::Export(args, out.handle(), err.handle());
    out.seek(0);
    err.seek(0);
    o.out = out.readAll();
    o.err = err.readAll();
    return o;
}

QString Stamp(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// Every name under folder with its size and modification time.
std::string Listing(const QString& folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo f = it.fileInfo();
        names << QStringLiteral("%1 %2 %3 %4")
                     .arg(f.filePath())
                     .arg(f.size())
                     .arg(f.lastModified().toMSecsSinceEpoch())
                     .arg(f.ownerId());
    }
    names.sort();
    return names.join(QLatin1Char('\n')).toStdString();
}

QByteArray Digest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Checks that line is row n of a ring filled by ringfile::Fill: its time
// and each value, read back as a single, bit for bit.
::testing::AssertionResult IsRow(const QByteArray& line, const QDateTime& time, int n, uint32_t salt)
{
    const QList<QByteArray> fields = line.split(',');
    if (fields.size() != 9)
        return ::testing::AssertionFailure() << "fields in \"" << line.toStdString() << "\"";
    if (fields[0] != Stamp(time).toLatin1())
        return ::testing::AssertionFailure() << "time " << fields[0].toStdString() << ", not "
                                             << Stamp(time).toStdString() << " (row " << n << ")";
    const ringfile::Values v = ringfile::Mixed(n, salt);
    // The shortest forms: a whole number as such, a tenth with one decimal.
    if (fields[1] != QByteArray::number(n % 2000) || fields[2] != QByteArray::number((n % 1000) / 10.0))
        return ::testing::AssertionFailure() << "not the shortest form: " << line.toStdString();
    for (int k = 0; k < 8; ++k) {
        const QByteArray& text = fields[k + 1];
        float back = 0;
        const auto [end, ec] = std::from_chars(text.constData(), text.constData() + text.size(), back);
        if (ec != std::errc() || end != text.constData() + text.size()
            || std::memcmp(&back, &v[static_cast<size_t>(k)], sizeof back) != 0)
            return ::testing::AssertionFailure()
                   << "value " << k << " of row " << n << " reads \"" << text.toStdString() << "\", stored "
                   << v[static_cast<size_t>(k)];
    }
    return ::testing::AssertionSuccess();
}

// The export command in a process of its own, as the user uid where the
// test runs as root (else as the test's own user), its standard output
// read up to `lines` lines and then closed (all of it where lines < 0).
Outcome RunChild(const QStringList& args, int lines = -1, int uid = -1)
{
    QList<QByteArray> argv;
    if (uid >= 0 && AsRoot())
        argv << kSetpriv.toUtf8() << QStringLiteral("--reuid=%1").arg(uid).toUtf8()
             << QStringLiteral("--regid=%1").arg(uid).toUtf8() << "--clear-groups";
    argv << RING_EXPORT_CHILD;
    for (const QString& a : args)
        argv << a.toLocal8Bit();
    std::vector<char*> cargv;
    for (QByteArray& a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);

    int out[2], err[2];
    EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    // The child starts with SIGPIPE as a shell gives it: ending the process.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t deflt;
    sigemptyset(&deflt);
    sigaddset(&deflt, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &deflt);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, cargv[0], &actions, &attr, cargv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(out[1]);
    ::close(err[1]);
    Outcome o;
    EXPECT_EQ(spawned, 0);
    if (spawned != 0) {
        ::close(out[0]);
        ::close(err[0]);
        return o;
    }
    char buffer[65536];
    while (lines < 0 || o.out.count('\n') < lines) {
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        o.out.append(buffer, n);
    }
    ::close(out[0]);   // a reader that stops early
    for (ssize_t n; (n = ::read(err[0], buffer, sizeof buffer)) > 0;)
        o.err.append(buffer, n);
    ::close(err[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    o.maxRssKb = usage.ru_maxrss;
    return o;
}

class RingExportTest : public ::testing::Test {
protected:
    // A full short ring that wraps (head 30000, a row a second from
    // kOldest) and 500 rows of the long ring (head 500, every ten seconds,
    // with an hour's gap after its 250th row), made once for the tests.
    static void SetUpTestSuite()
    {
        file_ = new TempDatabase();
        ASSERT_TRUE(ringfile::Fill(file_->path(), db::ShortRingTable, kFull, kHead, kOldest, 1, kShortSalt));
        ASSERT_TRUE(ringfile::Fill(file_->path(), db::LongRingTable, 500, 500, kOldest, 10, kLongSalt,
                                   [](int n) { return LongStamp(n); }));
    }
    static void TearDownTestSuite()
    {
        delete file_;
        file_ = nullptr;
    }
    void SetUp() override { qputenv("ZC4160_DB", file_->path().toUtf8()); }

    static QDateTime LongStamp(int n) { return kOldest.addSecs(n * 10 + (n >= 250 ? 3600 : 0)); }

    static TempDatabase* file_;
};
TempDatabase* RingExportTest::file_ = nullptr;

TEST_F(RingExportTest, FullShortRingInTimeOrderAcrossTheWrapWithExactValues)
{
    const QByteArray digest = Digest(file_->path());
    const Outcome o = Export({QStringLiteral("--export"), QStringLiteral("short")});
    ASSERT_EQ(o.status, 0) << o.err.toStdString();
    EXPECT_TRUE(o.err.isEmpty()) << o.err.toStdString();
    const QList<QByteArray> lines = o.Lines();
    ASSERT_EQ(lines.size(), 1 + kFull);
    EXPECT_EQ(lines[0], "Time,PV,OP,SV,PV1,PV2,SV1,SV2,Register 8");
    for (int n = 0; n < kFull; ++n)
        ASSERT_TRUE(IsRow(lines[n + 1], kOldest.addSecs(n), n, kShortSalt));
    EXPECT_EQ(Digest(file_->path()), digest);
}

// Where no station has the file open, nothing of the export's is left
// beside it: no journal, no index of the log; and the file is unchanged.
TEST(RingExportFileTest, LeavesNoFileBesideTheDatabase)
{
    TempDatabase file;
    ASSERT_TRUE(ringfile::Fill(file.path(), db::ShortRingTable, 100, 100, kOldest, 1));
    ASSERT_TRUE(ringfile::Fill(file.path(), db::LongRingTable, 100, 100, kOldest, 10));
    const std::string before = Listing(file.folder());
    const QByteArray digest = Digest(file.path());
    for (const char* ring : {"short", "long"}) {
        const Outcome o = Export({QStringLiteral("--export"), QLatin1String(ring)});
        ASSERT_EQ(o.status, 0) << o.err.toStdString();
        EXPECT_EQ(o.Lines().size(), 101);
    }
    EXPECT_EQ(Listing(file.folder()), before) << "the export made or changed a file";
    EXPECT_EQ(Digest(file.path()), digest);
}

// A file whose sl_void names no head (its row gone, or the head empty):
// the newest row stands for the head, and the ring still comes out in
// time order across the wrap.
TEST(RingExportHeadTest, WithoutAHeadTheNewestRowStandsForIt)
{
    for (const char* heads : {"delete from sl_void", "update sl_void set ShortHead = NULL"}) {
        SCOPED_TRACE(heads);
        TempDatabase file;
        constexpr int kRows = 2000;
        // Ids 64501..65500 then 1..1000: the ring wrapped.
        ASSERT_TRUE(ringfile::Fill(file.path(), db::ShortRingTable, kRows, 1000, kOldest, 1));
        file.exec(QLatin1String(heads));
        file.closeOutside();
        const Outcome o = Export({QStringLiteral("--export"), QStringLiteral("short")});
        ASSERT_EQ(o.status, 0) << o.err.toStdString();
        const QList<QByteArray> lines = o.Lines();
        ASSERT_EQ(lines.size(), 1 + kRows);
        for (int n = 0; n < kRows; ++n)
            ASSERT_TRUE(IsRow(lines[n + 1], kOldest.addSecs(n), n, 0));
    }
}

// A row whose stamp is no day (a text, a blob, an infinite time) keeps its
// values and shows no time, never day 0 or a time made of nothing; within
// bounds it is left out, as a row without a time.
TEST(RingExportStampTest, AStampThatIsNoDayShowsNoTime)
{
    TempDatabase file;
    ASSERT_TRUE(ringfile::Fill(file.path(), db::ShortRingTable, 4, 4, kOldest, 1));
    file.exec(QStringLiteral("update pv_data set w_date = 'abc' where w_id = 2"));
    file.exec(QStringLiteral("update pv_data set w_date = x'00' where w_id = 3"));
    file.exec(QStringLiteral("update pv_data set w_time = 1e999 where w_id = 4"));
    file.closeOutside();
    const Outcome all = Export({QStringLiteral("--export"), QStringLiteral("short")});
    ASSERT_EQ(all.status, 0) << all.err.toStdString();
    const QList<QByteArray> lines = all.Lines();
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[1].startsWith(Stamp(kOldest).toUtf8() + ',')) << lines[1].toStdString();
    for (int n = 2; n <= 4; ++n) {
        EXPECT_TRUE(lines[n].startsWith(',')) << lines[n].toStdString();
        EXPECT_EQ(lines[n].count(','), 8) << lines[n].toStdString();
    }
    const Outcome bounded = Export({QStringLiteral("--export"), QStringLiteral("short"), QStringLiteral("--from"),
                                    QStringLiteral("1900-01-01 00:00:00")});
    ASSERT_EQ(bounded.status, 0) << bounded.err.toStdString();
    EXPECT_EQ(bounded.Lines().size(), 2);
}

TEST_F(RingExportTest, LongRingTenSecondsApartWithItsGap)
{
    const Outcome o = Export({QStringLiteral("--export=long")});
    ASSERT_EQ(o.status, 0) << o.err.toStdString();
    const QList<QByteArray> lines = o.Lines();
    // Only the rows written: the ids above the head were never written.
    ASSERT_EQ(lines.size(), 1 + 500);
    for (int n = 0; n < 500; ++n)
        ASSERT_TRUE(IsRow(lines[n + 1], LongStamp(n), n, kLongSalt));
}

TEST_F(RingExportTest, KeepsTheRowsWithinTheBounds)
{
    struct Case {
        const char* ring;
        std::optional<int> from, to;   // seconds after kOldest
        int first, count;              // rows expected: row numbers first..
    };
    const Case cases[] = {
        // An hour of the short ring across its wrap (row 35500 is id 1).
        {"short", 34000, 34000 + 3599, 34000, 3600},
        {"short", 34000, 34000 + 3600, 34000, 3601},
        {"short", std::nullopt, 9, 0, 10},
        {"short", kFull - 5, std::nullopt, kFull - 5, 5},
        {"short", 777, 777, 777, 1},
        // Bounds between the long ring's rows, ten seconds apart.
        {"long", 5, 95, 1, 9},
        {"long", 0, 90, 0, 10},
        {"long", 11, 19, 0, 0},
        {"long", 2495, 2495 + 3600 + 15, 250, 2},   // across the gap
        {"long", 100000, std::nullopt, 0, 0},
        {"long", std::nullopt, -1, 0, 0},
    };
    for (const Case& c : cases) {
        QStringList args{QStringLiteral("--export"), QLatin1String(c.ring)};
        // Each case types its lower bound in one of the forms a user may
        // type: quoted, after "=", with a T, or without quotes (two
        // arguments).
        if (c.from) {
            const QString from = Stamp(kOldest.addSecs(*c.from));
            switch ((&c - cases) % 4) {
            case 0: args << QStringLiteral("--from") << from; break;
            case 1: args << QStringLiteral("--from=") + from; break;
            case 2: args << QStringLiteral("--from") << QString(from).replace(QLatin1Char(' '), QLatin1Char('T')); break;
            default: args << QStringLiteral("--from") << from.split(QLatin1Char(' '));
            }
        }
        if (c.to)
            args << QStringLiteral("--to=%1").arg(Stamp(kOldest.addSecs(*c.to)));
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const Outcome o = Export(args);
        ASSERT_EQ(o.status, 0) << o.err.toStdString();
        const QList<QByteArray> lines = o.Lines();
        ASSERT_EQ(lines.size(), 1 + c.count);
        const bool isShort = std::strcmp(c.ring, "short") == 0;
        for (int i = 0; i < c.count; ++i) {
            const int n = c.first + i;
            ASSERT_TRUE(IsRow(lines[i + 1], isShort ? kOldest.addSecs(n) : LongStamp(n), n,
                              isShort ? kShortSalt : kLongSalt));
        }
    }
}

TEST_F(RingExportTest, HelpTellsTheCommand)
{
    const Outcome o = Export({QStringLiteral("--export"), QStringLiteral("--help")});
    EXPECT_EQ(o.status, 0);
    EXPECT_TRUE(o.out.contains("--export short|long"));
    EXPECT_TRUE(o.out.contains("--from"));
    EXPECT_TRUE(o.out.contains("ZC4160_DB"));
    EXPECT_TRUE(o.err.isEmpty());
}

// Each bad input: one line on standard error, a non-zero exit, no row, and
// the folder as it was.
TEST(RingExportInputTest, RefusesBadInputAndTouchesNothing)
{
    TempDatabase installed;
    const QString folder = installed.folder();
    QDir(folder).mkpath(QStringLiteral("other"));
    const QString missing = folder + QStringLiteral("/nowhere/Rdatabj.db");
    const QString text = folder + QStringLiteral("/other/notes.db");
    const QString empty = folder + QStringLiteral("/other/empty.db");
    const QString foreign = folder + QStringLiteral("/other/foreign.db");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("these are notes, not a database\n").repeated(200));
        QFile e(empty);
        ASSERT_TRUE(e.open(QIODevice::WriteOnly));
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(foreign).constData(), &h), SQLITE_OK);
        sqlite3_exec(h, "create table pv_data (a, b); insert into pv_data values (1, 2);", nullptr, nullptr,
                     nullptr);
        sqlite3_close(h);
    }
    const QStringList shortRing{QStringLiteral("--export"), QStringLiteral("short")};
    struct Case {
        QString file;
        QStringList args;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {missing, shortRing, 1, "no database at"},
        {folder, shortRing, 1, "not a station database"},
        {text, shortRing, 1, "not a station database"},
        {empty, shortRing, 1, "not a station database"},
        {foreign, {QStringLiteral("--export"), QStringLiteral("long")}, 1, "not a station database"},
        {foreign, shortRing, 1, "not a station database"},
        {installed.path(), {QStringLiteral("--export"), QStringLiteral("medium")}, 2, "no ring \"medium\""},
        {installed.path(), {QStringLiteral("--export")}, 2, "--export needs a ring"},
        {installed.path(), {QStringLiteral("--from"), QStringLiteral("2026-03-14 10:00:00")}, 2,
         "--export needs a ring"},
        {installed.path(), shortRing + QStringList{QStringLiteral("--from"), QStringLiteral("yesterday")}, 2,
         "is not a time"},
        {installed.path(), shortRing + QStringList{QStringLiteral("--to"), QStringLiteral("2026-02-30 10:00:00")},
         2, "is not a time"},
        {installed.path(), shortRing + QStringList{QStringLiteral("--to"), QStringLiteral("2026-03-14 24:00:00")},
         2, "is not a time"},
        {installed.path(), shortRing + QStringList{QStringLiteral("--from"), QStringLiteral("2026-03-14")}, 2,
         "is not a time"},
        {installed.path(), shortRing + QStringList{QStringLiteral("--to")}, 2, "--to needs a time"},
        {installed.path(),
         shortRing + QStringList{QStringLiteral("--from"), QStringLiteral("2026-03-14 10:00:01"),
                                 QStringLiteral("--to"), QStringLiteral("2026-03-14 10:00:00")},
         2, "is after --to"},
        {installed.path(), shortRing + QStringList{QStringLiteral("--last")}, 2, "unknown argument"},
        {installed.path(), shortRing + shortRing, 2, "given twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.file + QLatin1Char(' ') + c.args.join(QLatin1Char(' '))).toStdString());
        qputenv("ZC4160_DB", c.file.toUtf8());
        const std::string before = Listing(folder);
        const QByteArray digest = Digest(c.file);
        const Outcome o = Export(c.args);
        EXPECT_EQ(o.status, c.status);
        EXPECT_TRUE(o.out.isEmpty()) << o.out.toStdString();
        EXPECT_EQ(o.err.count('\n'), 1) << o.err.toStdString();
        EXPECT_TRUE(o.err.endsWith('\n'));
        EXPECT_TRUE(o.err.contains(c.says)) << o.err.toStdString();
        EXPECT_TRUE(o.err.contains(": ")) << "no advice in " << o.err.toStdString();
        EXPECT_EQ(Listing(folder), before) << "the export made or changed a file";
        EXPECT_EQ(Digest(c.file), digest);
    }
    qputenv("ZC4160_DB", installed.path().toUtf8());
}

TEST_F(RingExportTest, EndsQuietlyWhenTheReaderGoesAway)
{
    const Outcome o = RunChild({QStringLiteral("--export"), QStringLiteral("short")}, 2);
    EXPECT_EQ(o.Lines().value(1).left(19), Stamp(kOldest).toLatin1());
    EXPECT_EQ(o.status, 141) << "ended by signal " << o.status - 1000;
    EXPECT_TRUE(o.err.isEmpty()) << o.err.toStdString();
}

// The rows pass through a file, not memory: the whole short ring takes no
// more memory than a few rows of it.
TEST_F(RingExportTest, MemoryDoesNotGrowWithTheRows)
{
    const Outcome few = RunChild({QStringLiteral("--export"), QStringLiteral("short"), QStringLiteral("--to"),
                                  Stamp(kOldest.addSecs(9))});
    const Outcome all = RunChild({QStringLiteral("--export"), QStringLiteral("short")});
    ASSERT_EQ(few.status, 0) << few.err.toStdString();
    ASSERT_EQ(all.status, 0) << all.err.toStdString();
    ASSERT_EQ(all.Lines().size(), 1 + kFull);
    // 65,500 rows are some 7 MB of CSV; SQLite's page cache may take 2 MB.
    EXPECT_LT(all.maxRssKb - few.maxRssKb, 4096) << few.maxRssKb << " kB for 10 rows, " << all.maxRssKb
                                                  << " kB for " << kFull;
}

// A station of user A records flat out (a clock second a tick) into A's
// file (0644, in a sticky folder); user B exports its short ring meanwhile.
// B gets every row stored before the export began, each row whole and one
// second after the one before, A stores on, and nothing of B's is left.
// Where the test cannot change users (not root), A and B are the test's
// own user, and the file's mode alone keeps B from writing.
TEST(RingExportBesideTest, ReadsWhileAnotherUsersStationRecords)
{
    constexpr int kUserA = 65534, kUserB = 65533;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + QStringLiteral("/Lumo");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 01777), 0);
    const QString path = folder + QStringLiteral("/Rdatabj.db");
    const QByteArray savedDb = qgetenv("ZC4160_DB");
    qputenv("ZC4160_DB", path.toUtf8());

    QProcess a;
    const QStringList recorderArgs{path, QStringLiteral("0")};
    if (AsRoot())
        a.start(kSetpriv, QStringList{QStringLiteral("--reuid=%1").arg(kUserA),
                                      QStringLiteral("--regid=%1").arg(kUserA), QStringLiteral("--clear-groups"),
                                      QStringLiteral(RECORDER_CRASH_CHILD)}
                              + recorderArgs);
    else
        a.start(QStringLiteral(RECORDER_CRASH_CHILD), recorderArgs);
    QByteArray ticks;
    // The ticks A has run (a line each), waited for with a wide limit.
    auto ran = [&](int count) {
        QElapsedTimer clock;
        clock.start();
        while (ticks.count('\n') < count && clock.elapsed() < 60000 && a.state() != QProcess::NotRunning) {
            a.waitForReadyRead(50);
            ticks += a.readAllStandardOutput();
        }
        return ticks.count('\n');
    };
    ASSERT_GE(ran(300), 300) << a.readAllStandardError().toStdString();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    const QStringList namesBefore = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    const int storedBefore = ran(0);

    const Outcome b = RunChild({QStringLiteral("--export"), QStringLiteral("short")}, -1, kUserB);
    const int storedDuring = ran(0);
    EXPECT_GE(ran(storedDuring + 100), storedDuring + 100) << "A stopped recording after the export";
    ::kill(static_cast<pid_t>(a.processId()), SIGKILL);
    a.waitForFinished(10000);
    qputenv("ZC4160_DB", savedDb);

    ASSERT_EQ(b.status, 0) << b.err.toStdString();
    EXPECT_TRUE(b.err.isEmpty()) << b.err.toStdString();
    const QList<QByteArray> lines = b.Lines();
    // A's first tick stores the row of second 0; a line is printed after
    // each tick's row.
    EXPECT_GE(lines.size() - 1, storedBefore);
    const QDateTime base(QDate(2026, 1, 1), QTime(0, 0));
    for (int n = 1; n < lines.size(); ++n) {
        const QList<QByteArray> f = lines[n].split(',');
        ASSERT_EQ(f.size(), 9) << lines[n].toStdString();
        ASSERT_EQ(f[0], Stamp(base.addSecs(n - 1)).toLatin1()) << "row " << n;
        // A stores second % 1000 + k as value k: a row is whole or not at all.
        for (int k = 0; k < 8; ++k)
            ASSERT_EQ(f[k + 1].toInt(), (n - 1) % 1000 + k) << lines[n].toStdString();
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), namesBefore) << "B left a file";
    if (AsRoot()) {
        QDirIterator it(dir.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            EXPECT_NE(it.nextFileInfo().ownerId(), static_cast<uint>(kUserB)) << it.filePath().toStdString();
    }
}

} // namespace
