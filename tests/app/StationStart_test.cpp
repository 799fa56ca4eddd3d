// The station started where Qt has nowhere to show its windows: it says
// what is missing in one line and ends, before Qt tries; a platform named
// for Qt (offscreen, as the tests run) needs no desktop session; nor does
// the export.

#include "platform/db/DatabaseFile.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kNeedsDesktop =
    QStringLiteral("zc4160-station needs a desktop session: neither DISPLAY nor WAYLAND_DISPLAY is set");

// The station's environment over a connection without a display: no
// DISPLAY, no WAYLAND_DISPLAY, no platform named; its database a scratch
// file.
QProcessEnvironment WithoutDisplay(const QTemporaryDir& dir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("ZC4160_DB"), dir.filePath(QStringLiteral("station.db")));
    return env;
}

TEST(StationStart, WithoutADesktopSessionItSaysSoInOneLineAndEnds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char* name;   // of a variable set, but empty
    } cases[] = {{nullptr}, {"DISPLAY"}, {"WAYLAND_DISPLAY"}, {"QT_QPA_PLATFORM"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "none set");
        QProcessEnvironment env = WithoutDisplay(dir);
        if (c.name)
            env.insert(QLatin1String(c.name), QString());
        QProcess station;
        station.setProcessEnvironment(env);
        station.start(QStringLiteral(ZC4160_STATION), {});
        ASSERT_TRUE(station.waitForFinished(60000));
        EXPECT_EQ(station.exitStatus(), QProcess::NormalExit);
        EXPECT_NE(station.exitCode(), 0);
        EXPECT_EQ(station.readAllStandardError().toStdString(), kNeedsDesktop.toStdString() + '\n');
        EXPECT_TRUE(station.readAllStandardOutput().isEmpty());
        // It ended before anything was written.
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("station.db"))));
    }
}

// A platform named for Qt, by the environment or the -platform argument,
// is Qt's to find: the station starts.
TEST(StationStart, APlatformNamedForQtNeedsNoDesktopSession)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char* how;
        const char* platformVariable;
        QStringList arguments;
    } cases[] = {
        {"QT_QPA_PLATFORM", "offscreen", {}},
        {"-platform", nullptr, {QStringLiteral("-platform"), QStringLiteral("offscreen")}},
        {"--platform", nullptr, {QStringLiteral("--platform"), QStringLiteral("offscreen")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        QProcessEnvironment env = WithoutDisplay(dir);
        if (c.platformVariable)
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QLatin1String(c.platformVariable));
        QProcess station;
        station.setProcessEnvironment(env);
        station.start(QStringLiteral(ZC4160_STATION), c.arguments);
        ASSERT_TRUE(station.waitForStarted(60000));
        // Running still after a while, which a station that refused to
        // start is not.
        EXPECT_FALSE(station.waitForFinished(1500))
            << station.readAllStandardError().toStdString();
        station.kill();
        station.waitForFinished(20000);
        EXPECT_FALSE(QString::fromUtf8(station.readAllStandardError()).contains(kNeedsDesktop));
    }
}

} // namespace

// The export is a command beside the windows: it runs where there is no
// desktop session, writes its rows or its help, and makes no database
// where there is none.
TEST(StationStart, TheExportNeedsNoDesktopSession)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("station.db"));
    const struct {
        QStringList arguments;
        bool installed;
        int exitCode;
        const char* out;   // what standard output holds (a row's start, a line of the help)
        int errLines;
    } cases[] = {
        {{QStringLiteral("--export"), QStringLiteral("short")}, true, 0, "Time,PV,OP,SV,", 0},
        {{QStringLiteral("--help")}, false, 0, "\nzc4160-station --export short|long", 0},
        {{QStringLiteral("--export"), QStringLiteral("long")}, false, 1, "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        QFile::remove(file);
        if (c.installed) {
            ASSERT_TRUE(db::InstallAt(file));
        }
        QProcess station;
        station.setProcessEnvironment(WithoutDisplay(dir));
        station.start(QStringLiteral(ZC4160_STATION), c.arguments);
        ASSERT_TRUE(station.waitForFinished(60000));
        EXPECT_EQ(station.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(station.exitCode(), c.exitCode);
        const QByteArray out = station.readAllStandardOutput();
        EXPECT_TRUE(c.out[0] == '\n' ? out.contains(c.out) : out.startsWith(c.out)) << out.toStdString();
        EXPECT_EQ(station.readAllStandardError().count('\n'), c.errLines);
        EXPECT_EQ(QFile::exists(file), c.installed) << "the export made a database";
    }
}
