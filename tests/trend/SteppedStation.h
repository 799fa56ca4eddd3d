#pragma once
// A station in a process of its own, as recorder_user_child steps it: one
// tick of its recorder (a second on) for every line it is sent, answered
// with "held=H short=S seen=N torn=T". Run as the test's user, or through
// setpriv with the arguments given (as another user).

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

class SteppedStation {
public:
    SteppedStation(const QString& path, bool writable, const QStringList& setprivArgs = {})
    {
        QStringList args{path, QStringLiteral("steps")};
        if (writable)
            args << QStringLiteral("writable");
        child_.setProcessChannelMode(QProcess::SeparateChannels);
        if (setprivArgs.isEmpty())
            child_.start(QStringLiteral(RECORDER_USER_CHILD), args);
        else
            child_.start(QStringLiteral("/usr/bin/setpriv"),
                         QStringList(setprivArgs) << QStringLiteral(RECORDER_USER_CHILD) << args);
    }
    ~SteppedStation() { End(); }
    SteppedStation(const SteppedStation&) = delete;
    SteppedStation& operator=(const SteppedStation&) = delete;

    // Whether it loaded its recorder, which opens its connection.
    ::testing::AssertionResult Loaded() { return Await(QStringLiteral("ready")); }
    // One tick, one second on.
    ::testing::AssertionResult Tick()
    {
        child_.write("t\n");
        return Await(QStringLiteral("held="));
    }
    // One tick; whether it may write the rings after it.
    ::testing::AssertionResult Tick(bool& holds)
    {
        ::testing::AssertionResult ticked = Tick();
        holds = Holds();
        return ticked;
    }
    // What the last tick answered.
    bool Holds() const { return answer_.startsWith(QLatin1String("held=1")); }
    int Seen() const { return Value(QStringLiteral("seen=")); }
    bool Torn() const { return Value(QStringLiteral("torn=")) != 0; }
    // The station's log lines that contain part.
    QStringList Logged(const QString& part) const { return log_.filter(part); }
    // How often it has asked for the lock on the rings (or any exclusive
    // flock), however briefly it held it.
    int LockTries() const { return lockTries_; }
    void End()
    {
        if (child_.state() == QProcess::NotRunning)
            return;
        child_.closeWriteChannel();
        if (!child_.waitForFinished(10000))
            child_.kill();
        child_.waitForFinished(10000);
    }

private:
    int Value(const QString& key) const
    {
        for (const QString& part : answer_.split(u' '))
            if (part.startsWith(key))
                return part.mid(key.size()).toInt();
        return -1;
    }
    ::testing::AssertionResult Await(const QString& answer)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000) {
            while (child_.canReadLine()) {
                const QString line = QString::fromUtf8(child_.readLine()).trimmed();
                if (line.startsWith(answer)) {
                    answer_ = line;
                    return ::testing::AssertionSuccess();
                }
                if (line == QLatin1String("lock tried"))
                    ++lockTries_;
                else if (line != QLatin1String("ready"))
                    log_ << line;
            }
            if (child_.state() == QProcess::NotRunning)
                return ::testing::AssertionFailure()
                       << "the station ended with " << child_.exitCode()
                       << (child_.exitCode() == 3   ? " (it could write the file)"
                           : child_.exitCode() == 4 ? " (it could not write the file)"
                                                    : "")
                       << ": " << child_.readAllStandardError().toStdString();
            child_.waitForReadyRead(50);
        }
        return ::testing::AssertionFailure() << "no \"" << answer.toStdString() << "\"";
    }

    QProcess child_;
    QStringList log_;
    QString answer_;
    int lockTries_ = 0;
};
