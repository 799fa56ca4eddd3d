#pragma once
// Reading the database from outside the station: a connection that only
// reads, never making the file, and a read of one consistent state of it.

#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace db {

// Opens the owner's connection to the file at path for reading only. A
// missing file is never made: the result is then closed (isOpen() false).
QSqlDatabase OpenReadOnlyConnection(const QString& owner, const QString& path);

// Runs read on the owner's open connection over one consistent state of the
// file. read may be called more than once (a state that changed under it is
// read again), so it must start its result afresh on every call. Returns
// false when the connection is not open or the last call of read returned
// false.
bool ReadConsistent(const QString& owner, const std::function<bool(QSqlDatabase&)>& read);

} // namespace db
