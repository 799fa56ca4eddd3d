#include "platform/db/DatabaseFile.h"

#include "platform/basic/logtext.h"
#include "platform/db/FoldedAt.h"
#include "platform/db/LogFolder.h"
#include "platform/db/ReadOnlyReader.h"
#include "platform/db/Tables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcDb, "zc4160.db")

namespace db {

namespace {

const QString kDriver = QStringLiteral("QSQLITE");

bool Exec(QSqlDatabase& d, const QString& sql, QString* error)
{
    QSqlQuery q(d);
    if (q.exec(sql))
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

// SQLite gives the journal files it makes the database file's permissions
// and, for an empty -wal, mends them itself on a later open, but never for
// the -shm: one made while the file was read-only stays read-only and keeps
// every connection of this user from writing. Only our own files are
// touched, and only bits are added.
void MendJournalFiles(const QString& path)
{
    struct stat database {};
    if (::stat(QFile::encodeName(path).constData(), &database) != 0)
        return;
    for (const char* suffix : {"-wal", "-shm"}) {
        const QByteArray name = QFile::encodeName(path + QLatin1String(suffix));
        struct stat journal {};
        if (::stat(name.constData(), &journal) != 0 || journal.st_uid != ::geteuid())
            continue;
        const mode_t have = journal.st_mode & 0777;
        const mode_t want = (have | (database.st_mode & 0777) | S_IWUSR) & 0777;
        if (want != have)
            ::chmod(name.constData(), want);
    }
}

// SQLite, for old programs' sake, reads a double-quoted name that the file
// lacks as a text of that name: a query of a table rebuilt without its
// field "100" would give every record the value 100 there. The station
// quotes every name and means a name: one that is not there is an error.
// Whether it took is for QuotedNamesAreNames to tell.
void NamesAreNeverTexts(const QSqlDatabase& d)
{
    if (sqlite3* connection = NativeHandle(d)) {
        sqlite3_db_config(connection, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        sqlite3_db_config(connection, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    }
}

// mode=rw opens an existing file only: SQLite would otherwise create an
// empty one, which the station must never do.
QString ConnectionUri(const QString& path)
{
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded)
           + QStringLiteral("?mode=rw");
}

// Opens d, whose name and options are set, on the file at path.
bool Open(QSqlDatabase& d, const QString& path, int busyTimeoutMs);

// Whether a connection of this process other than except is open on the
// file at path over its journals (one without journals uses none).
bool OtherConnectionOpenOn(const QString& path, const QString& except)
{
    for (const QString& name : QSqlDatabase::connectionNames()) {
        if (name == except)
            continue;
        const QSqlDatabase d = QSqlDatabase::database(name, false);
        if (d.isOpen() && ConnectionOnPath(d, path) && !ReadsWithoutJournals(d))
            return true;
    }
    return false;
}

QString UserName(uid_t uid)
{
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[1024];
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(uid);
}

// SQLite's locks on the database file: a connection in WAL mode holds a
// read lock on the shared range for as long as it is open, and one that
// opens takes it before it looks at the journals; the last one to close
// removes them under a write lock on the whole range.
constexpr off_t kSqlitePendingByte = 0x40000000;
constexpr off_t kSqliteLockBytes = 2 + 510;   // pending, reserved, shared

void Unlock(int fd, struct flock& lock)
{
    lock.l_type = F_UNLCK;
    ::fcntl(fd, F_OFD_SETLK, &lock);
    ::close(fd);
}

// Journals that another user left beside the file, and this process may
// not write, make every connection of it read-only: the station would
// record nothing, this run and every later one, until they are gone. A
// program of that user that only read the file leaves them so (its
// connection may not remove them), empty, once it ends. Where no program
// has the file open and the -wal holds nothing, they are removed as SQLite
// removes journals at the last close: under the write lock that keeps
// every other program from opening the file meanwhile. Where they cannot be
// removed, one line says which, whose, and what to do. Called only while
// no connection of this process uses them.
void RemoveLeftJournals(const QString& path)
{
    if (MayOnlyRead(path))
        return;
    struct Left {
        QByteArray name;
        struct stat st;
    };
    std::vector<Left> left;
    const QByteArray file = QFile::encodeName(path);
    for (const char* suffix : {"-wal", "-shm"}) {
        Left l{file + suffix, {}};
        if (::stat(l.name.constData(), &l.st) == 0
            && ::faccessat(AT_FDCWD, l.name.constData(), W_OK, AT_EACCESS) != 0)
            left.push_back(l);
    }
    // One line per journal and fault while it lasts.
    static QSet<QString> said;
    const auto once = [](const Left& l, const char* fault) {
        const QString key = QStringLiteral("%1 %2 %3 %4")
                                .arg(QFile::decodeName(l.name))
                                .arg(l.st.st_ino)
                                .arg(l.st.st_uid)
                                .arg(QLatin1String(fault));
        if (said.contains(key))
            return false;
        said.insert(key);
        return true;
    };
    const auto named = [](const Left& l) {
        return basic::LogEscaped(QFile::decodeName(l.name)).toUtf8();
    };
    const auto owner = [](const Left& l) { return UserName(l.st.st_uid).toUtf8(); };
    if (left.empty())
        return;
    const int fd = ::open(file.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kSqlitePendingByte;
    lock.l_len = kSqliteLockBytes;
    // An open file description's lock: taken and given back without
    // touching the locks SQLite holds in this process. A program that has the file open uses the journals as they are (and
    // its user's live writer is no fault); the recorder's own line says
    // that nothing is stored meanwhile, and it tries again when it opens
    // its connection again.
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        ::close(fd);
        return;
    }
    for (const Left& l : left) {
        if (l.name.endsWith("-wal") && l.st.st_size > 0) {
            // It may hold rows the file lacks: never thrown away.
            if (once(l, "rows"))
                qCWarning(lcDb, "the journal %s belongs to user %s and holds changes that may not be "
                                "in the database yet, so it is never removed; the station records "
                                "nothing there until that user or root makes it writable for this "
                                "user (chmod a+w on it and on the -shm beside it)",
                          named(l).constData(), owner(l).constData());
            Unlock(fd, lock);
            return;
        }
    }
    QStringList stay;
    int error = 0;
    const Left* kept = nullptr;
    for (const Left& l : left) {
        // Looked at again under the lock: the same file, still empty.
        struct stat now {};
        if (::stat(l.name.constData(), &now) != 0)
            continue;
        if (now.st_ino != l.st.st_ino || (l.name.endsWith("-wal") && now.st_size > 0))
            break;
        if (::unlink(l.name.constData()) == 0) {
            qCInfo(lcDb, "removed the journal %s that user %s left beside the database: it held "
                         "nothing, and it kept this station from writing there",
                   named(l).constData(), owner(l).constData());
            continue;
        }
        error = errno;
        if (once(l, "stays")) {
            stay << QString::fromUtf8(named(l));
            kept = &l;
        }
    }
    // Both journals of one reader stay together: one line for them.
    if (kept)
        qCWarning(lcDb, "journals of user %s are left beside the database: %s. Nothing is in them "
                        "and no program uses them, but this station may not remove them (%s), so "
                        "it records nothing there: that user or root removes them (rm %s), and "
                        "the station records within ten seconds after",
                  owner(*kept).constData(), qUtf8Printable(stay.join(QStringLiteral(" and "))),
                  std::strerror(error), qUtf8Printable(stay.join(u' ')));
    Unlock(fd, lock);
}

// A file as the file system knows it, whatever its name.
struct FileId {
    dev_t device;
    ino_t inode;
    bool operator==(const FileId&) const = default;
};

std::optional<FileId> IdOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

// The empty file at path, if that is what is there: a plain file of 0
// bytes whose log, if any, is empty too. It holds nothing, and SQLite would
// make it a database without a table at the first connection, which the
// station could never record into: it is installed as a missing file is.
std::optional<FileId> EmptyFileAt(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)
        || st.st_size != 0)
        return std::nullopt;
    struct stat log {};
    if (::stat(QFile::encodeName(path + QStringLiteral("-wal")).constData(), &log) == 0
        && log.st_size != 0)
        return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

int BusyTimeoutOf(sqlite3* handle)
{
    sqlite3_stmt* statement = nullptr;
    int ms = DefaultBusyTimeoutMs;
    if (sqlite3_prepare_v2(handle, "PRAGMA busy_timeout", -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        ms = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    return ms;
}

} // namespace

sqlite3* NativeHandle(const QSqlDatabase& d)
{
    if (!d.isOpen() || !d.driver())
        return nullptr;
    const QVariant handle = d.driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

bool InTransaction(const QSqlDatabase& d)
{
    sqlite3* handle = NativeHandle(d);
    return handle && !sqlite3_get_autocommit(handle);
}

bool QuotedNamesAreNames(const QSqlDatabase& d)
{
    // Asked of the connection itself: a name no table has, alone, where a
    // text may stand.
    QSqlQuery probe(d);
    const bool names = !probe.exec(QStringLiteral("select \"zc4160 no such name\""));
    static bool faulty = false;
    if (!names && !faulty)
        qCWarning(lcDb, "the connection %s reads a quoted name that the file lacks as a text, "
                        "so a field missing from a table would read as its own name; the "
                        "imports still refuse such a table",
                  qUtf8Printable(d.connectionName()));
    faulty = !names;
    return names;
}

QString DatabasePath()
{
    const QString overridden = qEnvironmentVariable("ZC4160_DB");
    if (!overridden.isEmpty())
        return overridden;
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is invalid and is to be ignored.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/Lumo/Rdatabj.db");
}

bool InstallAt(const QString& path, QString* error)
{
    const std::optional<FileId> empty = EmptyFileAt(path);
    if (!empty && QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("%1 already exists").arg(path);
        return false;
    }
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        if (error)
            *error = QStringLiteral("cannot create the folder %1").arg(info.absolutePath());
        return false;
    }
    // Build the file beside its final name and move it there when complete,
    // so a crash or a full disk never leaves a half-made database that a
    // later start would take as existing.
    const QString temp = QStringLiteral("%1.install-%2").arg(path).arg(::getpid());
    QFile::remove(temp);
    const QString name = QStringLiteral("zc4160-install-%1").arg(::getpid());
    bool ok = false;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(kDriver, name);
        d.setDatabaseName(temp);
        if (!d.open()) {
            if (error)
                *error = d.lastError().text();
        } else {
            ok = Exec(d, QStringLiteral("PRAGMA journal_mode=WAL"), error) && d.transaction();
            for (const TableLayout& t : Tables())
                ok = ok && Exec(d, CreateTableSql(t), error);
            ok = ok && Exec(d, QStringLiteral("INSERT INTO \"sl_void\" VALUES (0, 0, 0, 0)"), error);
            ok = ok && d.commit();
            if (!ok)
                d.rollback();
            d.close();   // the last close folds the WAL into the file
        }
    }
    QSqlDatabase::removeDatabase(name);
    // QFile::rename never replaces a file that appeared meanwhile; an empty
    // file is replaced only while it is still the same empty file.
    const auto place = [&] {
        if (!empty)
            return QFile::rename(temp, path);
        return EmptyFileAt(path) == empty
               && ::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) == 0;
    };
    if (ok && !place()) {
        ok = false;
        if (error)
            *error = QStringLiteral("cannot place the file at %1").arg(path);
    }
    QFile::remove(temp);
    QFile::remove(temp + QStringLiteral("-wal"));
    QFile::remove(temp + QStringLiteral("-shm"));
    return ok;
}

bool InstallIfMissing()
{
    const QString path = DatabasePath();
    const bool empty = EmptyFileAt(path).has_value();
    if (!empty && QFileInfo::exists(path)) {
        if (!OtherConnectionOpenOn(path, QString()))
            RemoveLeftJournals(path);
        return true;
    }
    QString error;
    if (InstallAt(path, &error)) {
        qCInfo(lcDb, "installed a new database at %s%s", qUtf8Printable(basic::LogEscaped(path)),
               empty ? " in place of an empty file" : "");
        return true;
    }
    if (!EmptyFileAt(path) && QFileInfo::exists(path))   // another process installed it first
        return true;
    // Once per file: start-up calls this once, and a second call for the
    // same file must not repeat the line.
    static QString logged;
    if (logged != path) {
        logged = path;
        qCWarning(lcDb, "%s %s and %s (%s): nothing is recorded",
                  empty ? "an empty file, no database, at" : "no database at",
                  qUtf8Printable(basic::LogEscaped(path)),
                  empty ? "none can be installed in its place" : "it cannot be installed",
                  qUtf8Printable(basic::LogEscaped(error)));
    }
    return false;
}

QSqlDatabase OpenConnection(const QString& owner)
{
    return OpenConnection(owner, DefaultBusyTimeoutMs);
}

QSqlDatabase OpenConnection(const QString& owner, int busyTimeoutMs)
{
    const QString path = DatabasePath();
    QSqlDatabase d = QSqlDatabase::contains(owner) ? QSqlDatabase::database(owner, false)
                                                   : QSqlDatabase::addDatabase(kDriver, owner);
    if (d.isOpen() && ConnectionOnPath(d, path))
        return d;
    d.close();
    Open(d, path, busyTimeoutMs);
    return d;
}

namespace {

bool Open(QSqlDatabase& d, const QString& path, int busyTimeoutMs)
{
    // A process that may only read the file reads it without journals
    // while no writer has its own beside it: those SQLite would make for
    // it would be this user's, and keep the file's owner from writing.
    if (MayOnlyRead(path) && !WriterJournalsBeside(path)) {
        if (!OpenWithoutJournals(d, path, false))
            return false;
        NamesAreNeverTexts(d);
        QuotedNamesAreNames(d);
        QSqlQuery(d).exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(busyTimeoutMs));
        return true;
    }
    if (!OtherConnectionOpenOn(path, d.connectionName()))
        RemoveLeftJournals(path);
    MendJournalFiles(path);
    d.setDatabaseName(ConnectionUri(path));
    d.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
    if (!d.open())
        return false;
    d.driver()->setProperty(kFoldedAt, qint64(sqlite3_total_changes64(NativeHandle(d))));
    NamesAreNeverTexts(d);
    QuotedNamesAreNames(d);
    QSqlQuery q(d);
    // WAL lets the windows read while the recorder writes; NORMAL sync in
    // WAL keeps every committed row across a crash of the process.
    q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    q.exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(busyTimeoutMs));
    return true;
}

} // namespace

namespace {

// The native code is SQLite's extended result code; its low byte is the
// primary code, the same for a whole family.
bool OfFamily(const QSqlError& error, int primary)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok && (code & 0xff) == primary;
}

} // namespace

bool CannotWrite(const QSqlError& error)
{
    return OfFamily(error, SQLITE_READONLY);
}

bool Busy(const QSqlError& error)
{
    return OfFamily(error, SQLITE_BUSY);
}

qint64 SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

ReopenPacing::ReopenPacing(SteadyClock clock) : clock_(std::move(clock)), last_(clock_()) {}

void ReopenPacing::Opened()
{
    last_ = clock_();
}

bool ReopenPacing::Due()
{
    const qint64 now = clock_();
    if (now - last_ < ReopenSpacingMs)
        return false;
    last_ = now;
    return true;
}

void CloseConnection(const QString& owner)
{
    if (!QSqlDatabase::contains(owner))
        return;
    {
        QSqlDatabase d = QSqlDatabase::database(owner, false);
        d.close();
    }
    QSqlDatabase::removeDatabase(owner);
}

bool FileMoved(const QSqlDatabase& d)
{
    sqlite3* handle = NativeHandle(d);
    if (!handle)
        return false;
    // SQLite looks at the name it opened, with symbolic links resolved: it
    // sees neither a link pointed elsewhere nor the target replaced through
    // the link. The path is followed as it leads now, and an open file that
    // has not moved is the one at the name SQLite keeps.
    int moved = 0;
    if (sqlite3_file_control(handle, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK)
        return false;
    if (moved != 0)
        return true;
    const char* opened = sqlite3_db_filename(handle, "main");
    return opened && *opened && IdOf(DatabasePath()) != IdOf(QFile::decodeName(opened));
}

bool FoldLog(const QSqlDatabase& d)
{
    sqlite3* handle = NativeHandle(d);
    if (!handle)
        return false;
    if (!Unfolded(d, handle))
        return true;
    // Inside a transaction the fold cannot run; the caller tries again.
    if (!sqlite3_get_autocommit(handle))
        return false;
    const sqlite3_int64 changes = sqlite3_total_changes64(handle);
    // TRUNCATE: a fold that leaves the log's frames behind (PASSIVE) leaves
    // them where a program that opens another file at the path later would
    // take them for that file's. Without its busy wait, a reader that still
    // needs the frames makes it give up at once instead of holding up the
    // window for the busy timeout, every tick while the reader lasts.
    const int timeoutMs = BusyTimeoutOf(handle);
    sqlite3_busy_timeout(handle, 0);
    const int result = sqlite3_wal_checkpoint_v2(handle, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_busy_timeout(handle, timeoutMs);
    if (result != SQLITE_OK)
        return false;
    d.driver()->setProperty(kFoldedAt, changes);
    return true;
}

std::optional<QStringList> ReopenAllAtPath()
{
    const QString path = DatabasePath();
    std::vector<QSqlDatabase> old;
    for (const QString& name : QSqlDatabase::connectionNames()) {
        QSqlDatabase d = QSqlDatabase::database(name, false);
        if (d.isOpen() && ConnectionOnPath(d, path))
            old.push_back(d);
    }
    // SQLite skips its fold when a connection to a file that has moved
    // closes, and leaves the log behind: what it held would be lost to the
    // old file, and beside the path a new file could take it for its own.
    // So the old file takes it now, while the connections are open.
    for (const QSqlDatabase& d : old)
        if (!FoldLog(d))
            return std::nullopt;
    std::vector<std::pair<QString, int>> closed;
    for (QSqlDatabase& d : old) {
        sqlite3* handle = NativeHandle(d);
        closed.emplace_back(d.connectionName(), handle ? BusyTimeoutOf(handle) : DefaultBusyTimeoutMs);
        d.close();
    }
    InstallIfMissing();
    QStringList open;
    for (const auto& [name, busyTimeoutMs] : closed) {
        QSqlDatabase d = QSqlDatabase::database(name, false);
        if (Open(d, path, busyTimeoutMs))
            open << name;
    }
    return open;
}

void CloseAllConnections()
{
    ReleaseAllFolders();

    // The readers first: a statement one of them left open would keep the
    // writer's fold from emptying the log. Then each writer folds and
    // closes; the last close of a file removes its journals.
    std::vector<QSqlDatabase> writers;
    for (const QString& name : QSqlDatabase::connectionNames()) {
        QSqlDatabase d = QSqlDatabase::database(name, false);
        sqlite3* handle = NativeHandle(d);
        if (!handle)
            continue;
        if (Unfolded(d, handle))
            writers.push_back(d);
        else
            d.close();
    }
    for (QSqlDatabase& d : writers) {
        // Another program's read of the file keeps what was stored since it
        // began out of the file: it stays in the log beside it, which a
        // backup must then take with the file.
        if (!FoldLog(d)) {
            const char* file = sqlite3_db_filename(NativeHandle(d), "main");
            qCWarning(lcDb, "another program holds %s open as the station ends: what the station "
                            "stored since that program began to read is in %s alone, until a "
                            "program that may write the file opens and closes it, or the station "
                            "starts again; copy the two together meanwhile",
                      qUtf8Printable(basic::LogEscaped(QFile::decodeName(file))),
                      qUtf8Printable(basic::LogEscaped(QFile::decodeName(sqlite3_filename_wal(file)))));
        }
        d.close();
    }
}

} // namespace db
