#pragma once
// The station's one database file and the connections to it.
//
// The tables and their field positions are in platform/db/Tables.h; rows are
// read and written through db::RecordSet (platform/db/RecordSet.h); a
// writer's log is folded on a thread of its own by db::LogFolder
// (platform/db/LogFolder.h).

#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcDb)

struct sqlite3;

namespace db {

// $ZC4160_DB, else $XDG_DATA_HOME/Lumo/Rdatabj.db (~/.local/share/... when
// XDG_DATA_HOME is unset).
QString DatabasePath();

// Installs the file with its five tables when it is missing, or is an empty
// file (0 bytes, with no log that holds anything); never touches a file
// that holds anything. Called when the process starts, before any window opens
// a connection, and by the recorder when it tries its connection again.
// Returns whether the file is there afterwards; a failed install is logged
// once per file and the station runs on without recording.
bool InstallIfMissing();

// Installs a fresh database at path (folders created as needed): the five
// tables and the sl_void row 0, 0, 0, 0. The file appears complete or not
// at all, in place of an empty file that was there (see InstallIfMissing).
// Fails, leaving everything as it was, where a file with anything in it is
// already at path.
bool InstallAt(const QString& path, QString* error = nullptr);

// How long a connection waits for another writer's lock before a statement
// fails. Readers never wait for a writer (WAL).
inline constexpr int DefaultBusyTimeoutMs = 1000;

// Opens (or returns the already open) named connection of one owner
// ("recorder", "overview", "history", ...) to the database file, with WAL
// and a busy timeout. A missing file is never created here: the result is
// then closed (isOpen() false), as is the result for a file that cannot be
// opened. A connection that is closed is tried again on the next call.
//
// Before it opens, the journal files beside the database (-wal, -shm) that
// belong to this process's user are made writable for it: SQLite makes them
// with the database file's permissions, so a file that was read-only when
// they were made would leave them read-only, and every later connection
// (after a restart too) read-only with them.
//
// A process that may only read the file opens it without journals while no
// writer has its own beside it (platform/db/ReadOnlyReader.h): it leaves
// nothing that would keep the file's owner from writing. A process that may
// write it first removes the empty journals that another user left and it
// may not write, where no program has the file open; where the folder does
// not let it, one line names them, their owner and what to do.
QSqlDatabase OpenConnection(const QString& owner);
QSqlDatabase OpenConnection(const QString& owner, int busyTimeoutMs);

// Whether a failed statement says that its connection cannot write at all
// (SQLite's read-only errors: the file, its folder or its journal was not
// writable when the connection met it), so that only a new connection may
// write again. Busy and locked files are not such errors.
bool CannotWrite(const QSqlError& error);
// Whether a failed statement met another connection's lock (SQLite's busy
// errors): the statement itself could have run.
bool Busy(const QSqlError& error);

// Milliseconds on a clock that never goes back; tests give their own.
using SteadyClock = std::function<qint64()>;
qint64 SteadyMs();

// Spaces the tries to open a connection again while it is closed or cannot
// write: one try every ReopenSpacingMs at most, counted from the last open.
// A try costs little, but one every tick for an hour of a fault would be
// work for nothing, and the file's owner needs a moment to mend it anyway.
inline constexpr qint64 ReopenSpacingMs = 10000;

class ReopenPacing {
public:
    explicit ReopenPacing(SteadyClock clock = SteadyMs);
    // The connection was opened (or tried) just now.
    void Opened();
    // Whether the next try is due; a due try counts as made now.
    bool Due();

private:
    SteadyClock clock_;
    qint64 last_ = 0;
};

// The SQLite connection under an open connection; null for any other.
sqlite3* NativeHandle(const QSqlDatabase& d);
// Whether the open connection is inside a transaction (not in autocommit).
bool InTransaction(const QSqlDatabase& d);

// Whether a quoted name that the file lacks is an error on the connection,
// as the station's SQL needs: SQLite, for old programs' sake, can read such
// a name as a text of that name. Every connection is opened with that
// reading switched off and checked here; one where it did not take is
// logged, once until a check finds it taken again. The imports name their
// fields with their table as well, which is never read as a text.
bool QuotedNamesAreNames(const QSqlDatabase& d);

// Closes and removes the owner's connection.
void CloseConnection(const QString& owner);

// Whether the open connection's file is no longer the file at the
// database's path: another program deleted it, put another file there (a
// restore from a backup moves a copy over it), or pointed the path, a
// symbolic link, at another file. SQLite goes on writing into the file it
// opened, and in WAL mode it never looks, so a writer must ask before it
// stores anything.
bool FileMoved(const QSqlDatabase& d);

// Folds the connection's write-ahead log into its file and empties the log,
// so that the file alone holds everything the connection stored: a copy of
// the file is a whole backup, and a file moved away keeps it. Costs nothing
// when the connection has stored nothing since its last fold. Never waits:
// a reader of the file in another program holding an older view, or
// another writer, makes it give up at once (false), and the caller tries
// again later; the log then still holds the changes, safely.
bool FoldLog(const QSqlDatabase& d);

// Closes every connection of the station that is open on the database's
// path and opens them again there, each under its own name, with its own
// busy timeout; a missing file is installed first, with empty rings.
// Windows that hold a connection read the file at the path from then on.
// Returns the names that are open again.
//
// Before anything is closed, what the connections stored is folded into
// the old file (FoldLog): SQLite keeps the log of a file that has moved
// when it closes, beside the path, where it would be lost to the old file.
// Where that cannot be done yet, nothing is closed and nothing is
// returned; the caller tries again later. The journal names beside the
// path are left alone: empty, they hold nothing of the old file, and
// another program may already use them for the file now at the path.
std::optional<QStringList> ReopenAllAtPath();

// Closes every connection of the process, each after folding its log into
// its file (every LogFolder released first), so that nothing the station
// stored stays only in a journal. For the end of the station. A fold that
// another program's read keeps from the file is logged, naming the log that
// holds what the file lacks.
void CloseAllConnections();

} // namespace db
