#pragma once
// A station database file with recorded rings, filled straight through
// SQLite in one transaction, for the export's tests and its benchmark.

#include "platform/basic/daynumbers.h"
#include "platform/db/DatabaseFile.h"
#include "platform/db/Tables.h"

#include <QDateTime>
#include <QFile>
#include <QString>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <sqlite3.h>

namespace ringfile {

using Values = std::array<float, 8>;

// Row n's values: single-precision numbers of every size and sign, small
// and whole ones among them, so that a form that does not read back to the
// same single shows.
inline Values Mixed(int n, uint32_t salt = 0)
{
    Values v{};
    uint32_t x = static_cast<uint32_t>(n) * 2654435761u + salt;
    for (int k = 0; k < 8; ++k) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        float f = std::bit_cast<float>(x);
        if (!std::isfinite(f))
            f = std::bit_cast<float>(x & 0xbf7fffffu);   // a finite exponent
        v[static_cast<size_t>(k)] = f;
    }
    v[0] = static_cast<float>(n % 2000);           // a whole number
    v[1] = static_cast<float>((n % 1000) / 10.0);  // a divided register, as OP
    return v;
}

// count rows of the ring table (db::ShortRingTable or db::LongRingTable)
// ending at id head, the oldest stamped oldest and each one step seconds
// after the one before (stamp gives another stamp where it is set); the
// ring's head in sl_void set to head. The file must be installed.
inline bool Fill(const QString& path, const char* table, int count, int32_t head,
                 const QDateTime& oldest, int step, uint32_t salt = 0,
                 const std::function<QDateTime(int)>& stamp = {})
{
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE, nullptr)
        != SQLITE_OK) {
        sqlite3_close(h);
        return false;
    }
    bool ok = sqlite3_exec(h, "begin", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* insert = nullptr;
    const QByteArray sql =
        QByteArray("insert or replace into ") + table + " values (?,?,?,?,?,?,?,?,?,?,?)";
    ok = ok && sqlite3_prepare_v2(h, sql.constData(), -1, &insert, nullptr) == SQLITE_OK;
    for (int n = 0; ok && n < count; ++n) {
        const int32_t id = ((head - count + n) % db::ring::MaxId + db::ring::MaxId) % db::ring::MaxId + 1;
        const basic::DayStamp d =
            basic::SplitDayStamp(stamp ? stamp(n) : oldest.addSecs(static_cast<qint64>(n) * step));
        sqlite3_bind_int(insert, 1, id);
        sqlite3_bind_double(insert, 2, d.date);
        sqlite3_bind_double(insert, 3, d.time);
        const Values v = Mixed(n, salt);
        for (int k = 0; k < 8; ++k)
            sqlite3_bind_double(insert, 4 + k, static_cast<double>(v[static_cast<size_t>(k)]));
        ok = sqlite3_step(insert) == SQLITE_DONE && sqlite3_reset(insert) == SQLITE_OK;
    }
    sqlite3_finalize(insert);
    const QByteArray heads = QByteArray(table) == db::ShortRingTable
                                 ? "update sl_void set ShortHead = ?1, ShortHeadCopy = ?1"
                                 : "update sl_void set LongHead = ?1, LongHeadCopy = ?1";
    sqlite3_stmt* update = nullptr;
    ok = ok && sqlite3_prepare_v2(h, heads.constData(), -1, &update, nullptr) == SQLITE_OK
         && sqlite3_bind_int(update, 1, head) == SQLITE_OK && sqlite3_step(update) == SQLITE_DONE;
    sqlite3_finalize(update);
    ok = sqlite3_exec(h, ok ? "commit" : "rollback", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
    sqlite3_close(h);
    return ok;
}

} // namespace ringfile
