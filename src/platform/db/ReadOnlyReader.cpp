#include "platform/db/ReadOnlyReader.h"

#include "platform/db/DatabaseFile.h"
#include "platform/db/FoldedAt.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>

#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace {

const QString kDriver = QStringLiteral("QSQLITE");
// Kept on the connection's driver, which outlives a close and an open.
constexpr const char* kPath = "zc4160ReadPath";
constexpr const char* kReadOnlyOwner = "zc4160ReadOnlyOwner";
// The file as it was just before a connection without journals opened it;
// only on such a connection.
constexpr const char* kOpenedOn = "zc4160OpenedOn";

// How a connection without journals is opened; its name tells it from one
// that opened over them, whoever opened it.
constexpr const char* kWithoutJournals = "?mode=ro&immutable=1";

// A read that changed at every try: a writer opening and closing the file
// over and over. Each try costs two looks at three names.
constexpr int kTries = 20;

// The file and its journals as the file system shows them: any write to
// the file changes its times or size, a file put in its place its inode,
// and a writer that opened it made its journals, which it keeps while a
// reader of the file has it open and leaves its times changed after.
struct FileState {
    bool exists;
    dev_t device;
    ino_t inode;
    off_t size;
    long long modifiedS, modifiedNs, changedS, changedNs;
    ino_t wal, shm;   // 0 where there is none
};

ino_t InodeOf(const QByteArray& name)
{
    struct stat st {};
    return ::stat(name.constData(), &st) == 0 ? st.st_ino : 0;
}

QByteArray StateOf(const QString& path)
{
    FileState s;
    std::memset(&s, 0, sizeof s);   // the padding too: states compare as bytes
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) == 0) {
        s.exists = true;
        s.device = st.st_dev;
        s.inode = st.st_ino;
        s.size = st.st_size;
        s.modifiedS = st.st_mtim.tv_sec;
        s.modifiedNs = st.st_mtim.tv_nsec;
        s.changedS = st.st_ctim.tv_sec;
        s.changedNs = st.st_ctim.tv_nsec;
    }
    s.wal = InodeOf(name + "-wal");
    s.shm = InodeOf(name + "-shm");
    return QByteArray(reinterpret_cast<const char*>(&s), sizeof s);
}

QString FileUri(const QString& path)
{
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
}

int BusyTimeoutOf(const QSqlDatabase& d)
{
    QSqlQuery q(d);
    return q.exec(QStringLiteral("PRAGMA busy_timeout")) && q.next() ? q.value(0).toInt()
                                                                      : DefaultBusyTimeoutMs;
}

// A read-only connection holds no changes of its own to fold, and must
// never be asked to (CloseAllConnections).
void NothingToFold(const QSqlDatabase& d)
{
    if (sqlite3* handle = NativeHandle(d))
        d.driver()->setProperty(kFoldedAt, qint64(sqlite3_total_changes64(handle)));
}

void NoQuotedTexts(const QSqlDatabase& d)
{
    if (sqlite3* handle = NativeHandle(d)) {
        sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    }
}

// Closes d and opens it again as it was opened: the file's state decides
// again whether with journals or without.
void OpenAgain(QSqlDatabase& d)
{
    const QString owner = d.connectionName();
    const QString path = d.driver()->property(kPath).toString();
    const bool readOnlyOwner = d.driver()->property(kReadOnlyOwner).toBool();
    const int busyTimeoutMs = BusyTimeoutOf(d);
    d.close();
    if (readOnlyOwner)
        OpenReadOnlyConnection(owner, path);
    else
        OpenConnection(owner, busyTimeoutMs);
}

bool InOneTransaction(QSqlDatabase& d, const std::function<bool(QSqlDatabase&)>& read)
{
    if (InTransaction(d))
        return read(d);
    // A deferred transaction that only reads takes its view of the file at
    // its first read and keeps it to its end.
    const bool began = QSqlQuery(d).exec(QStringLiteral("BEGIN"));
    const bool ok = read(d);
    if (began && !QSqlQuery(d).exec(QStringLiteral("COMMIT")))
        QSqlQuery(d).exec(QStringLiteral("ROLLBACK"));
    return ok;
}

} // namespace

bool MayOnlyRead(const QString& path)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) != 0;
}

bool WriterJournalsBeside(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    return InodeOf(name + "-wal") != 0 && InodeOf(name + "-shm") != 0;
}

bool ConnectionOnPath(const QSqlDatabase& d, const QString& path)
{
    return d.isValid() && d.databaseName().section(u'?', 0, 0) == FileUri(path);
}

bool ReadsWithoutJournals(const QSqlDatabase& d)
{
    return d.isOpen() && d.databaseName().endsWith(QLatin1String(kWithoutJournals));
}

bool OpenWithoutJournals(QSqlDatabase& d, const QString& path, bool readOnlyOwner)
{
    d.close();
    // Looked at before the open: whatever changes after it is a change
    // for the first read to see.
    const QByteArray state = StateOf(path);
    if (!QFileInfo(path).isFile())
        return false;
    d.setDatabaseName(FileUri(path) + QLatin1String(kWithoutJournals));
    d.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"));
    if (!d.open())
        return false;
    d.driver()->setProperty(kPath, path);
    d.driver()->setProperty(kReadOnlyOwner, readOnlyOwner);
    d.driver()->setProperty(kOpenedOn, state);
    NothingToFold(d);
    return true;
}

QSqlDatabase OpenReadOnlyConnection(const QString& owner, const QString& path)
{
    QSqlDatabase d = QSqlDatabase::contains(owner) ? QSqlDatabase::database(owner, false)
                                                   : QSqlDatabase::addDatabase(kDriver, owner);
    if (d.isOpen() && ConnectionOnPath(d, path))
        return d;
    d.close();
    if (!QFileInfo(path).isFile())
        return d;   // mode=ro never makes it, but a folder is no file either
    if (!WriterJournalsBeside(path)) {
        if (OpenWithoutJournals(d, path, true))
            NoQuotedTexts(d);
        return d;
    }
    // A writer's journals are there and it keeps them while this reads.
    d.setDatabaseName(FileUri(path) + QStringLiteral("?mode=ro"));
    d.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"));
    if (!d.open())
        return d;
    d.driver()->setProperty(kPath, path);
    NothingToFold(d);
    NoQuotedTexts(d);
    return d;
}

bool ReadConsistent(const QString& owner, const std::function<bool(QSqlDatabase&)>& read)
{
    for (int i = 0; i < kTries; ++i) {
        QSqlDatabase d = QSqlDatabase::database(owner, false);
        if (!d.isOpen())
            return false;
        if (!ReadsWithoutJournals(d))
            return InOneTransaction(d, read);
        // Such a connection keeps pages it read before: a file changed
        // since it opened is read anew from a fresh one. The same opens it
        // over a writer's journals once they are there.
        const QString path = d.driver()->property(kPath).toString();
        const QByteArray before = StateOf(path);
        if (before != d.driver()->property(kOpenedOn).toByteArray()) {
            OpenAgain(d);
            continue;
        }
        const bool ok = read(d);
        if (StateOf(path) == before)
            return ok;
        OpenAgain(d);
    }
    return false;
}

} // namespace db
