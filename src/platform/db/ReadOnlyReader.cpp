/*
 * Opens a named connection to a database file for reading only, leaving a missing file unopened,
 * and runs a caller's read inside one transaction.
 */
#include "platform/db/ReadOnlyReader.h"

#include <QFileInfo>
#include <QSqlQuery>

namespace db {

QSqlDatabase OpenReadOnlyConnection(const QString& owner, const QString& path)
{
    QSqlDatabase d = QSqlDatabase::contains(owner) ? QSqlDatabase::database(owner, false)
                                                   : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), owner);
    // An already open connection is returned as it is, even for another path; a missing file
    // leaves it closed rather than made.
    if (d.isOpen() || !QFileInfo(path).isFile())
        return d;
    d.setDatabaseName(path);
    d.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    d.open();
    return d;
}

bool ReadConsistent(const QString& owner, const std::function<bool(QSqlDatabase&)>& read)
{
    QSqlDatabase d = QSqlDatabase::database(owner, false);
    if (!d.isOpen())
        return false;
    QSqlQuery q(d);
    // All of read's statements share the view this transaction holds; COMMIT ends it whatever read
    // returned.
    if (!q.exec(QStringLiteral("BEGIN")))
        return false;
    const bool ok = read(d);
    q.exec(QStringLiteral("COMMIT"));
    return ok;
}

} // namespace db
