// Exports a full short ring (65,500 rows, head 30000) with the station's
// command and prints the same rows with the sqlite3 shell as CSV in time
// order, each a whole process started from here with its output read
// through a pipe, the two taking turns; then the export's peak memory for
// rings of 1,000 and 65,500 rows.
//
//   export_bench [RUNS]   (default 15 runs of each)

#include "app/RingFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Passed to posix_spawnp so each child inherits this process's environment, including the
// ZC4160_DB value set just before the spawn.
extern char** environ;

namespace {

// One finished child: wall time from just before the spawn until it is reaped, its peak resident
// size from wait4, the bytes it wrote, and its exit code, or -1 when the pipe or spawn failed or
// the child did not exit normally.
struct Run {
    double ms = 0;
    long maxRssKb = 0;
    qint64 bytes = 0;
    int status = -1;
};

// argv[0] started with ZC4160_DB set to file, its output read and counted.
Run Start(const std::vector<QByteArray>& args, const QByteArray& file)
{
    // The pointers point into the QByteArrays in args, so args must outlive the spawn;
    // posix_spawnp wants non-const char pointers, hence the cast.
    std::vector<char*> argv;
    for (const QByteArray& a : args)
        argv.push_back(const_cast<char*>(a.constData()));
    argv.push_back(nullptr);
    // The station reads its ring from this variable rather than from its command line; the sqlite3
    // commands name the file themselves.
    qputenv("ZC4160_DB", file);
    int out[2];
    // O_CLOEXEC keeps both ends out of the child; the dup2 action below gives the child its stdout
    // without that flag.
    if (::pipe2(out, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    Run r;
    QElapsedTimer clock;
    clock.start();
    pid_t pid = -1;
    // posix_spawnp searches PATH, so a bare "sqlite3" is found there.
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // Static and shared by every call: the output is only counted, never kept.
    static char buffer[1 << 16];
    // EOF arrives only after this process has closed its own write end, which is why out[1] is
    // closed first; otherwise the loop would never end.
    for (ssize_t n; spawned == 0 && (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        r.bytes += n;
    ::close(out[0]);
    int status = 0;
    rusage usage{};
    // Without a spawn, usage stays zeroed and maxRssKb reads 0.
    if (spawned == 0)
        ::wait4(pid, &status, 0, &usage);
    r.ms = clock.nsecsElapsed() / 1e6;
    // On Linux ru_maxrss is in kilobytes.
    r.maxRssKb = usage.ru_maxrss;
    r.status = spawned == 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    // For an even count this takes the upper middle value: for 4 values, index 2.
    return v.empty() ? 0 : v[v.size() / 2];
}

QString MakeRing(const QString& folder, int rows)
{
    const QString path = folder + QStringLiteral("/ring%1.db").arg(rows);
    const QDateTime oldest(QDate(2026, 3, 14), QTime(0, 0));
    // The full ring wraps with its head at 30000; a smaller ring's head sits at its last row.
    const int32_t head = rows == db::ring::MaxId ? 30000 : rows;
    if (!db::InstallAt(path) || !ringfile::Fill(path, db::ShortRingTable, rows, head, oldest, 1))
        return {};
    return path;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // toInt gives 0 for a non-number, so "abc" still yields 1 run.
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 15;
    QTemporaryDir dir;
    const QByteArray full = MakeRing(dir.path(), db::ring::MaxId).toLocal8Bit();
    const QByteArray few = MakeRing(dir.path(), 1000).toLocal8Bit();
    if (full.isEmpty() || few.isEmpty()) {
        std::fprintf(stderr, "cannot make the rings in %s\n", qPrintable(dir.path()));
        return 1;
    }
    const std::vector<QByteArray> station{ZC4160_STATION, "--export", "short"};
    const std::vector<QByteArray> shell{"sqlite3", "-csv", full,
                                        "select * from pv_data order by w_date, w_time"};
    const std::vector<QByteArray> shellById{"sqlite3", "-csv", full,
                                            "select * from pv_data where w_id > 30000 union all "
                                            "select * from pv_data where w_id <= 30000"};

    // One of each first, unmeasured: the files and programs in the cache.
    for (const auto* command : {&station, &shell, &shellById})
        if (const Run r = Start(*command, full); r.status != 0) {
            std::fprintf(stderr, "%s ended with %d\n", command->front().constData(), r.status);
            return 1;
        }
    std::vector<double> a, b, c;
    qint64 bytesA = 0, bytesB = 0;
    for (int i = 0; i < runs; ++i) {
        // Taking turns, each first every other time.
        const Run x = i % 2 ? Start(shell, full) : Start(station, full);
        const Run y = i % 2 ? Start(station, full) : Start(shell, full);
        const Run& s = i % 2 ? y : x;
        const Run& q = i % 2 ? x : y;
        a.push_back(s.ms);
        b.push_back(q.ms);
        // The id-ordered query always runs last in each round and is never alternated.
        c.push_back(Start(shellById, full).ms);
        // Only the last round's byte counts are printed.
        bytesA = s.bytes;
        bytesB = q.bytes;
    }
    std::printf("full short ring, %d rows, %d runs each, whole processes, output read through a pipe\n",
                db::ring::MaxId, runs);
    std::printf("  zc4160-station --export short                  median %7.1f ms  best %7.1f ms  (%lld bytes)\n",
                Median(a), *std::min_element(a.begin(), a.end()), static_cast<long long>(bytesA));
    std::printf("  sqlite3 -csv ... order by w_date, w_time       median %7.1f ms  best %7.1f ms  (%lld bytes)\n",
                Median(b), *std::min_element(b.begin(), b.end()), static_cast<long long>(bytesB));
    std::printf("  sqlite3 -csv ... ring order by id, no sort     median %7.1f ms  best %7.1f ms\n", Median(c),
                *std::min_element(c.begin(), c.end()));
    // A ratio above 1 means the export took longer than the shell.
    std::printf("  ratio export / shell (time order)              %.2f\n", Median(a) / Median(b));
    std::printf("  ratio export / shell (ring order)              %.2f\n", Median(a) / Median(c));

    const Run small = Start(station, few);
    const Run large = Start(station, full);
    // The difference is the extra peak memory for 64,500 more rows.
    std::printf("peak memory of the export: %ld kB for 1,000 rows, %ld kB for %d rows (+%ld kB)\n",
                small.maxRssKb, large.maxRssKb, db::ring::MaxId, large.maxRssKb - small.maxRssKb);
    return 0;
}
