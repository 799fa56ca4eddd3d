#pragma once
// Reading a database file that this process may only read, without leaving
// anything beside it.
//
// SQLite opens a file's journals (-wal, -shm) for writing, and makes them
// where the folder lets it, even for a connection that may only read; such
// a connection cannot remove them at its close. Made by a user who may only
// read the file, they belong to that user with the file's mode, and keep
// the file's owner from writing it until they are gone. So a reader that
// may not write the file opens it without journals (SQLite's immutable
// mode) while no writer has its journals beside it. Such a connection holds
// no lock and keeps pages it has read, so every read on it is checked: the
// file and its journals are looked at before and after, and where they
// changed the connection is opened again (with the journals, once a
// writer's are there) and the read runs again.

#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace db {

// Opens (or returns the already open) connection of the owner to the file
// at path, for reading only. It never creates the file, never writes it and
// makes nothing beside it: without journals while the file has none, else
// over the writer's journals as they are. The result is closed where the
// file cannot be opened.
QSqlDatabase OpenReadOnlyConnection(const QString& owner, const QString& path);

// Runs read on the owner's connection as one consistent state of its file:
// in one read transaction, and on a connection without journals, with the
// file and its journals unchanged from before the read to after it. Where
// they changed, the connection is opened again and read runs again, so read
// must start its output afresh at each call. Returns what read returned;
// false where no consistent read could be had (a closed connection, a file
// that changed at every try).
bool ReadConsistent(const QString& owner, const std::function<bool(QSqlDatabase&)>& read);

// For the database file's connections (DatabaseFile.cpp), so that the
// station's own connections are opened the same way.

// Whether this process may not write the file at path (or, where it is
// missing, could not).
bool MayOnlyRead(const QString& path);
// Whether a writer's journals are both beside the file: only then does a
// connection that may only read open over them, since SQLite would make
// the missing one.
bool WriterJournalsBeside(const QString& path);
// Opens d on the file at path without journals, for reading only;
// readOnlyOwner tells how d is opened again after a change (as
// OpenReadOnlyConnection, or as the station's connection).
bool OpenWithoutJournals(QSqlDatabase& d, const QString& path, bool readOnlyOwner);
// Whether the open connection reads its file without journals.
bool ReadsWithoutJournals(const QSqlDatabase& d);
// Whether d is a connection (open or not) to the file at path, whichever
// way it was opened.
bool ConnectionOnPath(const QSqlDatabase& d, const QString& path);

} // namespace db
