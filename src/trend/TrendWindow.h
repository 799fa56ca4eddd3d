#pragma once
// The data side of a chart: which recorded rows the sample buffers hold and
// how live samples are appended between two loads.

#include "platform/basic/daynumbers.h"
#include "platform/db/DatabaseFile.h"
#include "trend/ChartProfile.h"
#include "trend/ChartState.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <span>

class QSqlError;
class QSqlQuery;

namespace chart {

class TrendWindow {
public:
    // steady spaces the tries to open a closed connection again.
    TrendWindow(ChartState& state, const ChartProfile& profile,
                db::SteadyClock steady = db::SteadyMs);

    // The window's own connection (db::OpenConnection); an invalid or closed
    // one makes every load come back empty (all-zero buffers). A closed one
    // (the file was missing when the window opened it, and the recorder
    // installs it later) is opened again by a read at most every ten
    // seconds, so the chart comes back at its next reload.
    void SetDatabase(const QSqlDatabase& database);
    void CloseDatabase();

    // Reads the ring's head from sl_void into HeadId (left as it was when
    // the read fails), and whether the ring holds rows above it.
    void ReadHead();

    // Reads the WindowSize rows ending at WindowEnd, oldest first, into
    // samples 1 to WindowSize and marks the gaps.
    void LoadTrendWindow();
    void ClearTrendBuffers();

    // Head read, live sizes and WindowEnd = HeadId, then the load.
    void LiveLoad();

    // One new recorded row while live: counts the sample in, reloads from
    // the head when the reload point is reached or passed (so a zoom change
    // cannot leave the live curve standing), then stores the live values
    // with the stamp. Returns whether it reloaded.
    bool LiveAppend(std::span<const float> values, const basic::DayStamp& stamp);

    // The reload point of the current zoom level: 241 + 20 x ZoomLevel.
    int ReloadIndex() const;

private:
    // The reads of a chart, each of which may fail on its own.
    enum Read : unsigned { NoConnection = 1, HeadRead = 2, TopRead = 4, WindowLoad = 8 };
    // Runs the query; a failure is the read's (Failed).
    bool Exec(QSqlQuery& query, const char* what, unsigned read);
    // After the query's rows were stepped through: whether that went without
    // an error; the read then works again.
    bool ReadBack(const QSqlQuery& query, const char* what, unsigned read);
    // The read went without an error.
    void Worked(unsigned read);
    void Failed(const char* what, const QSqlError& error, unsigned read);
    // Runs read as one consistent read of the file; whether it read from
    // an open connection.
    bool Consistently(const std::function<void()>& read);
    void ReadHeadNow();
    void LoadRows();
    bool Connection();   // open, or opened again just now

    ChartState& s_;
    const ChartProfile& profile_;
    QSqlDatabase db_;
    db::ReopenPacing pacing_;
    // The reads that fail now (Read bits): one line when the first of them
    // fails, one when the last of them reads again.
    unsigned failing_ = 0;
};

} // namespace chart
