#pragma once
// The fold of a writer's write-ahead log into its file, done on a thread of
// its own. The fold itself (db::FoldLog) and the connections are in
// platform/db/DatabaseFile.h.

#include <QSqlDatabase>
#include <memory>

namespace db {

// FoldLog for a writer on the window's thread, done on a thread of its own:
// a fold waits for the disk twice (the log made safe, then the file), and
// on a slow disk that would hold up the window once a second. The thread
// folds through a second connection of its own to the writer's file; a
// fold that gave up is asked again by the next call. The writer's own
// connection is never touched there.
//
// The log must be empty at rest, not only copied from: a program that opens
// another file moved over this one, while the station still has the log
// open, takes what the log holds for that file's. So every change is
// folded at once, though each fold costs the disk three syncs: two here,
// and one of the log's header that SQLite makes the writer's first frame
// after it wait for.
class LogFolder {
public:
    LogFolder();
    ~LogFolder();   // waits for a fold in flight
    LogFolder(const LogFolder&) = delete;
    LogFolder& operator=(const LogFolder&) = delete;

    // Asks for a fold of d's log when d has stored anything since its last
    // fold, or when the log holds another program's write; returns at once.
    void Fold(const QSqlDatabase& d);
    // Waits for a fold in flight. Before the writer writes again: a fold
    // that empties the log makes a write transaction that began reading
    // before it fail at once (its view of the log is gone), and a record
    // stored that way would be told failed.
    void Await();
    // Waits for a fold in flight and closes the second connection; what it
    // folded counts as folded for d (FoldLog). Before d is closed or opened
    // again, and wherever a fold must be certain.
    void Release(const QSqlDatabase& d);

private:
    struct State;
    std::unique_ptr<State> s_;
};

// Waits for the fold in flight of every LogFolder of the process and
// closes its second connection, as Release does. For the end of the
// station, before the connections fold their logs and close
// (CloseAllConnections).
void ReleaseAllFolders();

} // namespace db
