#include "platform/db/Rings.h"

#include "platform/basic/numbers.h"
#include "platform/db/RecordSet.h"

#include <QSqlQuery>
#include <algorithm>

namespace db::ring {

IdWindow WindowIds(int32_t end, int size)
{
    end = std::clamp(end, 0, MaxId);
    size = std::clamp(size, 0, MaxId);
    IdWindow w;
    if (end >= size) {
        w.start = end - size;
        w.older = {w.start + 1, end};
    } else {
        w.start = MaxId - (size - end);
        w.older = {w.start + 1, MaxId};
        w.newer = {1, end};
    }
    return w;
}

std::optional<int32_t> ReadHead(const QSqlDatabase& d, int headField, QSqlError* error)
{
    QSqlQuery head(d);
    head.setForwardOnly(true);
    // A statement that did not prepare holds the database's reason; running
    // it anyway would replace that with "No query".
    head.prepare(SpellOutStar(QStringLiteral("select * from  sl_void")));
    if (head.lastError().isValid() || !head.exec()) {
        if (error)
            *error = head.lastError();
        return std::nullopt;
    }
    const bool row = head.next();
    // A row that cannot be stepped to fails the read as the query would.
    if (head.lastError().isValid()) {
        if (error)
            *error = head.lastError();
        return std::nullopt;
    }
    if (!row)
        return std::nullopt;
    bool ok = false;
    const double value = head.value(headField).toDouble(&ok);
    if (!ok)
        return std::nullopt;
    const auto id = basic::RoundToLong(value);
    if (!id)
        return std::nullopt;
    return (*id >= 0 && *id <= MaxId) ? *id : 0;
}

QString NewestRowSql(const char* table)
{
    const QString name = QLatin1String(table);
    const TableLayout* layout = FindTable(name);
    const QString id = layout ? FieldNames(*layout).value(Id) : QStringLiteral("rowid");
    // Only rows the recorder could have written count: an id of the ring,
    // and a date and a time that are numbers (SQLite orders a text or a
    // blob above every number, so one such stamp would pass for the newest).
    return QStringLiteral("select * from  %1 where %2 between 1 and %3 "
                          "and typeof(w_date) in ('integer', 'real') and typeof(w_time) in ('integer', 'real') "
                          "order by w_date desc, w_time desc, %2 desc limit 1")
        .arg(name, id)
        .arg(MaxId);
}

std::optional<int32_t> NewestId(const QSqlDatabase& d, const char* table, QSqlError* error)
{
    QSqlQuery newest(d);
    newest.setForwardOnly(true);
    newest.prepare(SpellOutStar(NewestRowSql(table)));
    if (newest.lastError().isValid() || !newest.exec()) {
        if (error)
            *error = newest.lastError();
        return std::nullopt;
    }
    int32_t id = 0;
    if (newest.next())
        basic::AssignRounded(id, newest.value(Id).toDouble());
    return (id >= 0 && id <= MaxId) ? id : 0;
}

} // namespace db::ring
