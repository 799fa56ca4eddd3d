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

} // namespace db::ring
