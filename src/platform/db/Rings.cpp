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
    if (!head.next())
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
    return QStringLiteral("select * from  %1 order by w_date desc, w_time desc, %2 desc limit 1").arg(name, id);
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
