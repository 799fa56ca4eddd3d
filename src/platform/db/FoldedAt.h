#pragma once
// Where a connection's log was last folded into its file: kept on the
// connection by the database file's connections (platform/db/DatabaseFile.h)
// and by the fold on a thread of its own (platform/db/LogFolder.h). Only
// for those two.

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>
#include <sqlite3.h>

namespace db {

// The connection's count of changed rows when its log was last folded into
// its file, kept on its driver. An open sets it: what the log held before
// is the file's already or another connection's to fold, and a connection
// that cannot write must never wait for a fold of its own.
inline constexpr const char* kFoldedAt = "zc4160FoldedAt";

// Whether the connection stored anything since its log was last folded.
inline bool Unfolded(const QSqlDatabase& d, sqlite3* handle)
{
    const QVariant folded = d.driver()->property(kFoldedAt);
    return !folded.isValid() || folded.toLongLong() != sqlite3_total_changes64(handle);
}

} // namespace db
