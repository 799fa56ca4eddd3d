#include "trend/TrendWindow.h"

#include "platform/basic/logtext.h"
#include "platform/basic/numbers.h"
#include "platform/db/ReadOnlyReader.h"
#include "platform/db/RecordSet.h"
#include "platform/db/Rings.h"

#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcChart, "zc4160.chart")

namespace chart {

TrendWindow::TrendWindow(ChartState& state, const ChartProfile& profile, db::SteadyClock steady)
    : s_(state), profile_(profile), pacing_(std::move(steady))
{
}

void TrendWindow::SetDatabase(const QSqlDatabase& database)
{
    db_ = database;
    pacing_.Opened();
}

bool TrendWindow::Connection()
{
    // A chart only reads: a connection that opened read-only reads on once
    // the file's folder lets it, so only a closed one needs opening again.
    // An invalid one (no window's connection) has nothing to reopen.
    if (!db_.isOpen() && !db_.connectionName().isEmpty() && pacing_.Due())
        db_ = db::OpenConnection(db_.connectionName());
    return db_.isOpen();
}

void TrendWindow::CloseDatabase()
{
    db_ = QSqlDatabase();
}

bool TrendWindow::Exec(QSqlQuery& query, const char* what, unsigned read)
{
    // A statement that did not prepare (a table missing or not as the
    // station made it) holds the database's reason; running it anyway
    // would replace that with "No query".
    const QSqlError prepared = query.lastError();
    if (!prepared.isValid() && query.exec())
        return true;
    Failed(what, prepared.isValid() ? prepared : query.lastError(), read);
    return false;
}

bool TrendWindow::ReadBack(const QSqlQuery& query, const char* what, unsigned read)
{
    // A row that cannot be stepped to fails the read as the query would.
    if (query.lastError().isValid()) {
        Failed(what, query.lastError(), read);
        return false;
    }
    Worked(read);
    return true;
}

void TrendWindow::Worked(unsigned read)
{
    // Back only once every read that failed has read again: a read that
    // works beside one that still fails is no end of the fault.
    const unsigned before = failing_;
    failing_ &= ~(read | NoConnection);
    if (before && !failing_)
        qCInfo(lcChart) << "chart reads the database again";
}

void TrendWindow::Failed(const char* what, const QSqlError& error, unsigned read)
{
    // One line when the chart's reads start failing, not one per reload.
    if (!failing_)
        qCWarning(lcChart).noquote() << what << "failed:" << basic::LogEscaped(error.text());
    failing_ |= read;
}

bool TrendWindow::Consistently(const std::function<void()>& read)
{
    // One state of the file for each load: a reader that may not write the
    // file reads it without journals, and such a read is checked against
    // the file's changes and made again (db::ReadConsistent).
    bool ran = false;
    if (Connection() && !db_.connectionName().isEmpty())
        db::ReadConsistent(db_.connectionName(), [&](QSqlDatabase&) {
            ran = true;
            read();
            return true;
        });
    // A connection that could not be had: the read says so and clears.
    if (!ran)
        read();
    return ran;
}

void TrendWindow::ReadHead()
{
    Consistently([this] { ReadHeadNow(); });
}

void TrendWindow::ReadHeadNow()
{
    if (!Connection()) {
        if (!failing_)
            qCWarning(lcChart) << "chart has no open database connection";
        failing_ |= NoConnection;
        return;
    }
    QSqlError error;
    const std::optional<int32_t> head = db::ring::ReadHead(db_, profile_.headField, &error);
    if (error.isValid()) {
        Failed("head read", error, HeadRead);
        return;
    }
    Worked(HeadRead);
    if (!head)
        return;
    s_.HeadId = *head;

    QSqlQuery top(db_);
    top.setForwardOnly(true);
    top.prepare(QStringLiteral("select max(%1) from  %2")
                    .arg(QLatin1String(profile_.idField), QLatin1String(profile_.table)));
    if (!Exec(top, "ring top read", TopRead))
        return;
    const bool topRow = top.next();
    if (ReadBack(top, "ring top read", TopRead) && topRow)
        s_.RingWrapped = top.value(0).toLongLong() > s_.HeadId;
}

void TrendWindow::ClearTrendBuffers()
{
    for (int j = 0; j < ClearedSamples; ++j) {
        s_.TrendDate[j] = 0;
        s_.TrendTime[j] = 0;
        for (int k = 0; k < ClearedValues; ++k)
            s_.TrendVal[k][j] = 0;
    }
}

void TrendWindow::LoadTrendWindow()
{
    Consistently([this] { LoadRows(); });
}

void TrendWindow::LoadRows()
{
    ClearTrendBuffers();
    std::fill(s_.GapMark.begin(), s_.GapMark.begin() + ClearedSamples, int16_t{0});
    const int size = std::clamp(s_.WindowSize, 0, ClearedSamples - 1);
    const int32_t end = std::clamp(s_.WindowEnd, 0, RingMaxId);

    // The ids WindowStart + 1 to WindowEnd, counted across the top of the
    // ring when the window reaches below id 1. Both forms let SQLite walk
    // the id index; a range is given smaller bound first, and the wrapped
    // window never takes an id outside 1..65500.
    bool more = Connection();
    QSqlQuery rows(db_);
    rows.setForwardOnly(true);
    const QString table = QLatin1String(profile_.table);
    const QString id = QLatin1String(profile_.idField);
    const db::ring::IdWindow ids = db::ring::WindowIds(end, size);
    s_.WindowStart = ids.start;
    if (more && ids.newer.Empty()) {
        rows.prepare(db::SpellOutStar(QStringLiteral("select * from  %1 where %2  between ? and ? "
                                                     "order by w_date,w_time")
                                          .arg(table, id)));
        rows.addBindValue(ids.older.first);
        rows.addBindValue(ids.older.last);
    } else if (more) {
        rows.prepare(db::SpellOutStar(QStringLiteral("select * from  %1 where %2 between 1 and ? "
                                                     "or %2 between ? and ? order by w_date,w_time ")
                                          .arg(table, id)));
        rows.addBindValue(ids.newer.last);
        rows.addBindValue(ids.older.first);
        rows.addBindValue(ids.older.last);
    }
    more = more && Exec(rows, "window load", WindowLoad);
    const bool ran = more;

    for (int j = 1; j <= size; ++j) {
        if (more)
            more = rows.next();
        if (more) {
            bool ok = false;
            double v = rows.value(1).toDouble(&ok);
            if (ok) s_.TrendDate[j] = v;
            v = rows.value(2).toDouble(&ok);
            if (ok) s_.TrendTime[j] = v;
            for (int k = 0; k < RecordedValues; ++k) {
                v = rows.value(3 + k).toDouble(&ok);
                if (ok) s_.TrendVal[k][j] = static_cast<float>(v);
            }
        }
        // Times of day only: the first sample after midnight, and sample 1
        // after the empty sample 0, are marked as gaps like any long step.
        if (std::abs(s_.TrendTime[j] - s_.TrendTime[j - 1]) > GapDays)
            s_.GapMark[j] = static_cast<int16_t>(j);
    }
    if (ran)
        ReadBack(rows, "window load", WindowLoad);
}

void TrendWindow::LiveLoad()
{
    // The head and the rows up to it from one state of the file. A read
    // made again starts from the head as it was before.
    const int32_t head = s_.HeadId;
    const bool wrapped = s_.RingWrapped;
    Consistently([&] {
        s_.HeadId = head;
        s_.RingWrapped = wrapped;
        ReadHeadNow();
        s_.PointCount = LiveWindowSize;
        s_.WindowSize = LiveWindowSize;
        s_.WindowEnd = s_.HeadId;
        s_.LastIndex = s_.WriteIndex = LiveWindowSize;
        LoadRows();
    });
}

int TrendWindow::ReloadIndex() const
{
    return LiveWindowSize + 20 * s_.ZoomLevel;
}

bool TrendWindow::LiveAppend(std::span<const float> values, const basic::DayStamp& stamp)
{
    ++s_.LastIndex;
    ++s_.WriteIndex;
    bool reloaded = false;
    if (s_.LastIndex >= ReloadIndex() || s_.WriteIndex >= SampleSlots) {
        LiveLoad();
        reloaded = true;
    }
    const int j = s_.WriteIndex;
    if (IsSampleIndex(j)) {
        const int n = std::min<int>(profile_.appendedValues, static_cast<int>(values.size()));
        for (int k = 0; k < n; ++k)
            s_.TrendVal[k][j] = values[k];
        s_.TrendDate[j] = stamp.date;
        s_.TrendTime[j] = stamp.time;
    }
    return reloaded;
}

} // namespace chart
