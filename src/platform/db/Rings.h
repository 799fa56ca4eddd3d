#pragma once
// Where a ring's rows are and in what order: the head in sl_void names the
// newest row, and the ids run on from it across the top of the ring (the id
// after ring::MaxId is 1), so the oldest row is the one after the head.
// The charts read their windows of rows this way, and so does the export.

#include "platform/db/Tables.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <cstdint>
#include <optional>

namespace db::ring {

// The ids first..last; none where last < first.
struct IdRun {
    int32_t first = 1;
    int32_t last = 0;
    bool Empty() const { return last < first; }
};

// The ids of `size` rows ending at `end`, oldest first: counted back from
// end, across the top of the ring where they reach below id 1. start is the
// id before the oldest (older.first - 1), as the charts keep it; newer is
// empty where the window does not wrap.
struct IdWindow {
    int32_t start = 0;
    IdRun older;
    IdRun newer;
};
IdWindow WindowIds(int32_t end, int size);

// The whole ring in time order: from the row after the head, across the
// top, to the head.
inline IdWindow Unrolled(int32_t head) { return WindowIds(head, MaxId); }

// The head of a ring (field heads::ShortHead or heads::LongHead of
// sl_void), as the recorder goes on from it: a head outside 0..MaxId is
// the empty ring's 0. Nothing where the row or a number in the field is
// missing; *error then tells the statement's fault, if it failed.
std::optional<int32_t> ReadHead(const QSqlDatabase& d, int headField, QSqlError* error = nullptr);

// The query of a ring's newest row by its stamp (of two with one stamp,
// the higher id), among the rows with an id of the ring and a stamp of
// numbers: the best guess at the head where sl_void names none.
// A clock that was set back makes it older than the true head.
QString NewestRowSql(const char* table);
// The id of that row (0 for an empty ring or an id outside the ring);
// nothing where the query failed, *error then telling why.
std::optional<int32_t> NewestId(const QSqlDatabase& d, const char* table, QSqlError* error = nullptr);

} // namespace db::ring
