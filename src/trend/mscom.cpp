#include "trend/mscom.h"

#include "device/Met1.h"
#include "platform/basic/logtext.h"
#include "platform/basic/numbers.h"
#include "platform/db/DatabaseFile.h"
#include "platform/db/Rings.h"
#include "platform/db/Tables.h"
#include "trend/RecorderShared.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>
#include <optional>
#include <span>

Q_LOGGING_CATEGORY(lcRecorder, "zc4160.recorder")

namespace {

// The recorder runs on the window thread: a lock held by another writer
// may cost a tick this long, not more.
constexpr int kBusyTimeoutMs = 200;
constexpr int kTickMs = 100;

} // namespace

// What differs between the short and the long ring.
struct mscom::Ring {
    const char* findSql;     // the row with a given id
    const char* table;       // for the newest row by date and time
    int headField;
};

const mscom::Ring mscom::kShortRing{
    "select * from  pv_data where w_id=?",
    db::ShortRingTable,
    db::heads::ShortHead};
const mscom::Ring mscom::kLongRing{
    "select * from  Lpv_wdjl   Where lw_id = ?",
    db::LongRingTable,
    db::heads::LongHead};

namespace {

const char* const kHeadsSql = "select * from  sl_void";
// Whether the connection can write: a read, then a write that changes no
// row (but takes the write lock), in one transaction that is rolled back.
const char* const kProbeReadSql = "select count(*) from  sl_void";
const char* const kProbeWriteSql = "update sl_void set rowid = rowid where 0";

} // namespace

mscom& mscom::instance()
{
    static mscom* m = new mscom([] { return QDateTime::currentDateTime(); });
    return *m;
}

mscom::mscom(Clock clock, QString connectionName, db::SteadyClock steady)
    : clock_(std::move(clock)), connection_(std::move(connectionName)), rs_(connection_),
      pacing_(steady), lockPacing_(std::move(steady))
{
    Form_Load();
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
        if (connected_)
            FollowPath();
    });
    WatchFolder();
    Timer1.setInterval(kTickMs);
    connect(&Timer1, &QTimer::timeout, this, &mscom::Timer1_Timer);
    Timer1.start();
}

mscom::~mscom()
{
    rs_.Release();
    // No fold in flight from here on, nor its second connection to the
    // file, while the members end.
    folder_.Release(QSqlDatabase::database(connection_, false));
}

void mscom::Form_Load()
{
    QSqlDatabase d = db::OpenConnection(connection_, kBusyTimeoutMs);
    pacing_.Opened();
    connected_ = d.isOpen();
    if (connected_)
        return;
    qCWarning(lcRecorder, "cannot open the database %s (%s): nothing is recorded",
              qUtf8Printable(basic::LogEscaped(db::DatabasePath())),
              qUtf8Printable(basic::LogEscaped(d.lastError().text())));
    // The ring rows are lost from here on: the line above began that fault,
    // and the first row stored after a reopen ends it.
    ringFault_.active = true;
    reopen_ = true;
}

void mscom::Reconnect()
{
    // The cached statements belong to the connection that is closed now.
    rs_.Release();
    folder_.Release(QSqlDatabase::database(connection_, false));
    // A file that could not be installed at start (its folder was not
    // writable) is installed now, the same way.
    db::InstallIfMissing();
    // Every connection of the station to the file is opened again, not
    // this one alone: SQLite maps a file's shared memory (-shm) once per
    // process, as the first connection could open it, and a connection
    // opened beside one that mapped it read-only cannot write either, even
    // once the journals are writable. A reader holding the log of a file
    // that has moved keeps them open until it is in; they are tried again.
    const bool reopened = db::ReopenAllAtPath().has_value();
    QSqlDatabase d = QSqlDatabase::database(connection_, false);
    if (!d.isOpen())
        d = db::OpenConnection(connection_, kBusyTimeoutMs);
    connected_ = d.isOpen();
    reopen_ = !connected_ || !reopened;
    if (reopened)
        writes_ = Writes::Unknown;
    // What failed was the old connection; the new one has not tried yet,
    // so its first stored row ends the fault.
    ringFailing_[0] = ringFailing_[1] = false;
}

void mscom::WatchFolder()
{
    // A folder renamed or deleted drops out of the watch: it is watched
    // again once there is one at the path.
    const QString folder = QFileInfo(db::DatabasePath()).absolutePath();
    const QStringList watched = watcher_.directories();
    if (watched.size() == 1 && watched[0] == folder)
        return;
    if (!watched.isEmpty())
        watcher_.removePaths(watched);
    if (QFileInfo(folder).isDir())
        watcher_.addPath(folder);
}

void mscom::FollowPath()
{
    if (!db::FileMoved(QSqlDatabase::database(connection_, false)))
        return;
    if (!followHeld_)
        qCWarning(lcRecorder, "the database file at %s is not the file the station opened (deleted "
                              "or replaced): its connections are opened again at that path",
                  qUtf8Printable(basic::LogEscaped(db::DatabasePath())));
    rs_.Release();
    folder_.Release(QSqlDatabase::database(connection_, false));
    const std::optional<QStringList> open = db::ReopenAllAtPath();
    if (!open) {
        // A reader of the old file holds frames of its log that the file
        // lacks: the station stays on it, storing on, until they are in.
        if (!followHeld_)
            qCWarning(lcRecorder, "a reader holds the log of the file the station opened: the "
                                  "station stays on that file until the log is in it");
        followHeld_ = true;
        return;
    }
    followHeld_ = false;
    connected_ = open->contains(connection_);
    reopen_ = !connected_;
    writes_ = Writes::Unknown;
    pacing_.Opened();
    ringFailing_[0] = ringFailing_[1] = false;
    headsKnown_ = false;   // the ids held are the old file's
}

bool mscom::TakeRings()
{
    // Only a connection that can store a row takes the lock, and it asks
    // SQLite before: held by a station that cannot write, the lock would
    // keep the rings from one that can. A connection's writability is
    // settled when it opens (the file, its folder and both journals as this
    // process meets them), so it is asked once per connection.
    if (writes_ == Writes::Unknown)
        ProbeWrites();
    if (writes_ == Writes::Yes)
        return LockRings();
    // The rows it cannot store are one fault with the rows that failed:
    // said once, over when a row is stored again.
    Report(ringFault_, false, "the ring rows");
    return false;
}

bool mscom::LockRings()
{
    // While the station stays on the file it opened (a reader holds that
    // file's log, FollowPath), its rows go into that file, not into the one
    // now at the path: the lock stays on the file it stores into, and
    // without it there the station stores no ring row. Moved to the file at
    // the path, it would let another station take the rings of the file
    // this one still writes.
    if (followHeld_)
        return ringLock_ == RingLock::Held ? lock_.HasFile() : ringLock_ == RingLock::Unavailable;
    const QString path = db::DatabasePath();
    // A file that could not even be opened for the lock is tried again when
    // the lock is due, as a file that cannot be locked.
    const bool sameFile = lock_.HasFile() ? lock_.OnFileAt(path) : ringLock_ != RingLock::Untried;
    // The lock is tried again when it is due, and at once on another file
    // or where the connection could not write at the last tick.
    const bool waits = ringLock_ == RingLock::Refused || ringLock_ == RingLock::Unavailable;
    if (sameFile && (ringLock_ == RingLock::Held || (waits && !lockPacing_.Due())))
        return ringLock_ != RingLock::Refused;
    lockPacing_.Opened();
    const RingLock before = sameFile ? ringLock_ : RingLock::Untried;
    const db::FileLock::State got = lock_.Take(path);
    if (got == db::FileLock::State::Refused) {
        if (before != RingLock::Refused) {
            const qint64 holder = lock_.Holder();
            qCWarning(lcRecorder, "another station%s records into %s: this one writes no ring rows "
                                  "until it ends",
                      holder ? qPrintable(QStringLiteral(" (process %1)").arg(holder)) : "",
                      qUtf8Printable(basic::LogEscaped(path)));
        }
        ringLock_ = RingLock::Refused;
        takenOver_ = false;
        return false;
    }
    if (got == db::FileLock::State::Unavailable) {
        if (before != RingLock::Unavailable)
            qCWarning(lcRecorder, "the rings of %s cannot be locked (%s): this station records "
                                  "them without knowing whether another station does too",
                      qUtf8Printable(basic::LogEscaped(path)),
                      qUtf8Printable(basic::LogEscaped(lock_.Error())));
        ringLock_ = RingLock::Unavailable;
        return true;
    }
    if (before == RingLock::Refused) {
        // Said with the first row stored: that it records, not that it may.
        takenOver_ = true;
        // It moved the heads on meanwhile: the ids held are not the file's.
        headsKnown_ = false;
    }
    ringLock_ = RingLock::Held;
    return true;
}

void mscom::ProbeWrites()
{
    // A write begun and rolled back stores nothing, but meets whatever
    // refuses a row: a file opened read-only, a journal this user may not
    // write, a folder where none can be made, the shared memory mapped
    // read-only. It is begun from a read, so that a refusal of its own
    // comes at once, without the busy wait: SQLite refuses a write that
    // cannot be made before it asks for the write lock, so a busy answer
    // there means that only another writer stands in the way. A write that
    // may be made takes SQLite's write lock, although it changes no row,
    // and holds it until the rollback just after: for that instant another
    // connection's write waits (within its busy timeout), as it would for
    // any row this station stores.
    const QSqlDatabase d = QSqlDatabase::database(connection_, false);
    QSqlQuery begin(d), read(d), write(d);
    QSqlQuery* refused = nullptr;
    if (!begin.exec(QStringLiteral("BEGIN")))
        refused = &begin;
    else if (!read.exec(QString::fromLatin1(kProbeReadSql)))
        refused = &read;
    else if (!write.exec(QString::fromLatin1(kProbeWriteSql)) && !db::Busy(write.lastError()))
        refused = &write;
    read.finish();
    write.finish();
    if (refused != &begin)
        begin.exec(QStringLiteral("ROLLBACK"));
    if (!refused) {
        writes_ = Writes::Yes;
        return;
    }
    // Refused for lack of permission, the connection never writes (Failed).
    // Any other refusal (a read that another writer kept waiting too long)
    // says nothing of the connection itself: it is asked again at the next
    // tick. Either way this tick stores no row, as a store would have
    // stored none.
    Failed(refused->lastError().text(), refused->lastError());
}

void mscom::Failed(const QString& text, const QSqlError& cause)
{
    error_ = text;
    if (db::CannotWrite(cause))
        CannotStore();
}

void mscom::CannotStore()
{
    // This connection stores nothing more: the lock goes at once, so that
    // a station that can write takes the rings, and a connection opened
    // anew is asked again.
    writes_ = Writes::No;
    reopen_ = true;
    lock_.Release();
    ringLock_ = RingLock::Untried;
    takenOver_ = false;
}

void mscom::Report(Fault& fault, bool ok, const char* what)
{
    if (ok) {
        if (fault.active)
            qCInfo(lcRecorder, "%s: stored again", what);
        fault.active = false;
        return;
    }
    if (!fault.active)
        qCWarning(lcRecorder, "%s: cannot be stored (%s)", what,
                  qUtf8Printable(basic::LogEscaped(error_)));
    fault.active = true;
}

void mscom::ReportRing(int ring, bool ok)
{
    // Both rings fail together when the file is read-only or locked: that is
    // one fault and one line, and it is over once neither ring fails.
    ringFailing_[ring] = !ok;
    Report(ringFault_, !ringFailing_[0] && !ringFailing_[1], "the ring rows");
    if (ok && takenOver_) {
        qCInfo(lcRecorder, "the other station has ended: this one records the rings of %s",
               qUtf8Printable(basic::LogEscaped(db::DatabasePath())));
        takenOver_ = false;
    }
}

double mscom::okitime() const
{
    return basic::RoundHalfEven(
        std::fabs(((now_.date - ShortRecDate) + (now_.time - ShortRecTime)) * 24 * 60 * 60));
}

double mscom::Rec1_time() const
{
    return basic::RoundHalfEven(
        std::fabs(((now_.date - LongRecDate) + (now_.time - LongRecTime)) * 24 * 60 * 60));
}

bool mscom::Begin()
{
    // IMMEDIATE takes the write lock first: a deferred transaction that read
    // before another writer committed could not write at all.
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    if (q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return true;
    Failed(q.lastError().text(), q.lastError());
    rs_.Close();
    return false;
}

bool mscom::End(bool commit)
{
    rs_.Close();
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    if (commit && q.exec(QStringLiteral("COMMIT")))
        return true;
    if (commit)
        Failed(q.lastError().text(), q.lastError());
    q.exec(QStringLiteral("ROLLBACK"));
    return false;
}

// What differs between the configuration and the calibration record. Both
// tables keep the record number, the operator and the stamps at the same
// places.
struct mscom::Record {
    const char* table;
    const char* what;                  // for the log
    bool* requested;                   // SaveConfFlag, SaveCaliFlag
    SaveResult* result;                // SaveConfResult, SaveCaliResult
    const QString* note;               // CaliNote at noteField; none for CONF
    int noteField;
    int firstValue;
    std::span<const int32_t> values;   // the buffer's part the record keeps
};
static_assert(db::conf::RecordNumber == db::cali::RecordNumber
              && db::conf::Operator == db::cali::Operator && db::conf::Date == db::cali::Date
              && db::conf::Time == db::cali::Time);

const mscom::Record mscom::kConfRecord{
    db::ConfTable, "a configuration record", &SaveConfFlag, &SaveConfResult, nullptr, 0,
    db::conf::FirstValue, std::span<const int32_t>(ConfBuf).first(db::conf::ValueCount)};
const mscom::Record mscom::kCaliRecord{
    db::CaliTable, "a calibration record", &SaveCaliFlag, &SaveCaliResult, &CaliNote,
    db::cali::Note, db::cali::FirstValue,
    std::span<const int32_t>(CaliBuf).first(db::cali::ValueCount)};

bool mscom::StoreRecord(const Record& record, qint64& recordNumber)
{
    using namespace db::conf;
    // The set's fields are the table's by name (RecordSet), so a table
    // rebuilt in another order still gets each value in its own field.
    bool ok = rs_.Open(QStringLiteral("select * from  ")
                       + db::QuotedName(QString::fromLatin1(record.table)))
              && rs_.AddNew() && rs_.SetField(Operator, OperatorName)
              && rs_.SetField(Date, static_cast<double>(SaveDate))
              && rs_.SetField(Time, static_cast<double>(SaveTime))
              && (!record.note || rs_.SetField(record.noteField, *record.note));
    for (size_t i = 0; ok && i < record.values.size(); ++i)
        ok = rs_.SetField(record.firstValue + int(i), record.values[i]);
    ok = ok && rs_.Update();
    recordNumber = ok ? rs_.Field(RecordNumber).toLongLong() : 0;
    if (!ok)
        Failed(rs_.LastError(), rs_.LastSqlError());
    rs_.Close();
    return ok;
}

void mscom::ServeRequest(const Record& record, Fault& fault)
{
    if (!*record.requested)
        return;
    SaveTime = static_cast<float>(now_.time);
    SaveDate = static_cast<float>(now_.date);
    qint64 number = 0;
    const bool ok = connected_ && StoreRecord(record, number);
    if (connected_)
        Report(fault, ok, record.what);
    *record.result = {ok ? SaveOutcome::Stored : SaveOutcome::Failed, number};
    *record.requested = false;
}

std::optional<int32_t> mscom::NewestId(const Ring& ring)
{
    // Best guess: the row with the latest stamp. A clock that was set back
    // makes this pick a row older than the true head, so a few rows written
    // before the change may be overwritten early; it still keeps the ids
    // inside the ring and the head naming a stored row. Only rows the
    // recorder could have written count: an id of the ring, and a date and
    // a time that are numbers (SQLite orders a text or a blob above every
    // number, so one such stamp would pass for the newest).
    int32_t id = 0;
    if (!rs_.Open(db::ring::NewestRowSql(ring.table)))
        return std::nullopt;
    if (!rs_.AtEnd())
        basic::AssignRounded(id, rs_.Field(db::ring::Id).toDouble());
    rs_.Close();
    if (id < 0 || id > db::ring::MaxId)
        id = 0;
    return id;
}

namespace {

// Why a head cannot be used, as one ring's ("was ...") and as both rings'
// ("were ...") line says it.
struct HeadFault {
    const char* one;
    const char* both;
};
constexpr HeadFault kMissing{"missing", "missing"};
constexpr HeadFault kEmpty{"empty", "empty"};
constexpr HeadFault kNoNumber{"not a number", "not numbers"};
constexpr HeadFault kOutside{"outside the ring 1..65500", "outside the ring 1..65500"};
constexpr HeadFault kZeroOverRows{"0 while the ring has rows", "0 while the rings have rows"};

} // namespace

// A head as the file holds it: the id it names, or why it names none.
struct mscom::HeadRead {
    int32_t id = 0;
    const HeadFault* fault = nullptr;   // none where id is the head
    QString value;                      // what the file holds, where it tells
};

mscom::HeadRead mscom::ReadHead(const QVariant& v)
{
    if (v.isNull())
        return {0, &kEmpty, {}};
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Double:
        break;
    case QMetaType::QByteArray: {
        const qsizetype size = v.toByteArray().size();
        return {0, &kNoNumber,
                size == 1 ? QStringLiteral("a blob of 1 byte")
                          : QStringLiteral("a blob of %1 bytes").arg(size)};
    }
    default:
        return {0, &kNoNumber, QStringLiteral("the text %1").arg(basic::LogQuoted(v.toString()))};
    }
    static_assert(db::ring::MaxId == 65500, "the line names the ring");
    int32_t id = 0;
    const double d = v.toDouble();
    if (!basic::AssignRounded(id, d) || id < 0 || id > db::ring::MaxId)
        return {0, &kOutside, QString::number(d, 'g', 17)};
    return {id, nullptr, {}};
}

void mscom::ReadHeads()
{
    if (!rs_.Open(QString::fromLatin1(kHeadsSql)))
        return;   // the ids stay as they were in memory
    const bool haveRow = !rs_.AtEnd();
    HeadRead read[2];
    if (haveRow) {
        read[0] = ReadHead(rs_.Field(db::heads::ShortHead));
        read[1] = ReadHead(rs_.Field(db::heads::LongHead));
    } else {
        read[0].fault = read[1].fault = &kMissing;
    }
    rs_.Close();

    // A head of 0 names no row: it is a file's before its ring's first row,
    // and counting on from it over a ring that has rows would overwrite the
    // oldest of them, the charts' newest then out of their windows. So the
    // ring is asked whether it has a row; none, and the head stands.
    const Ring* rings[2] = {&kShortRing, &kLongRing};
    std::optional<int32_t> newest[2];
    for (int r = 0; r < 2; ++r) {
        if (read[r].fault || read[r].id != 0)
            continue;
        newest[r] = NewestId(*rings[r]);
        if (!newest[r])
            return;   // tried again next tick; the ids stay as they were
        if (*newest[r] != 0)
            read[r].fault = &kZeroOverRows;
    }
    const bool bad[2] = {read[0].fault != nullptr, read[1].fault != nullptr};
    if (!bad[0])
        ShortRingId = read[0].id;
    if (!bad[1])
        LongRingId = read[1].id;
    if (!bad[0] && !bad[1]) {
        headsKnown_ = true;
        headFault_.active = false;
        return;
    }

    // No row, or a head that is empty, no number or outside the ring:
    // counting on from it would write ids outside the ring, or overwrite the
    // ring from id 1 while no head is stored. While the recorder runs it
    // holds the true head of each ring in memory and keeps it: the newest
    // stamp may belong to a row written before the clock was set back, and
    // going back to it would overwrite every row written since. Only at the
    // start of a file, with no id of its own yet, does it take the newest
    // row of each such ring. Either way the ids are stored as the heads, so
    // the file names them again.
    const bool guessed = !headsKnown_;
    if (guessed) {
        for (int r = 0; r < 2; ++r)
            if (bad[r] && !newest[r] && !(newest[r] = NewestId(*rings[r])))
                return;   // tried again next tick; the ids stay as they were
        if (bad[0])
            ShortRingId = *newest[0];
        if (bad[1])
            LongRingId = *newest[1];
        headsKnown_ = true;
    }
    bool ok = Begin() && rs_.Open(QString::fromLatin1(kHeadsSql));
    if (ok && rs_.AtEnd())
        ok = rs_.AddNew();
    using namespace db::heads;
    if (ok && (!haveRow || bad[0]))
        ok = rs_.SetField(ShortHead, ShortRingId) && rs_.SetField(ShortHeadCopy, ShortRingId);
    if (ok && (!haveRow || bad[1]))
        ok = rs_.SetField(LongHead, LongRingId) && rs_.SetField(LongHeadCopy, LongRingId);
    ok = End(ok && rs_.Update());
    if (!headFault_.active)
        qCWarning(lcRecorder, "%s%s",
                  qUtf8Printable(HeadsLine(read, guessed)),
                  ok ? "" : " but not stored");
    headFault_.active = true;
}

QString mscom::HeadsLine(const HeadRead (&read)[2], bool guessed) const
{
    // What the id of a ring whose head could not be used now is, and why.
    const int32_t ids[2] = {ShortRingId, LongRingId};
    const bool both = read[0].fault && read[0].fault == read[1].fault
                      && (!guessed || (ids[0] != 0 && ids[1] != 0));
    if (both) {
        const QString values = read[0].value.isEmpty()
                                   ? QString()
                                   : QStringLiteral(" (%1, %2)").arg(read[0].value, read[1].value);
        // One pass: a value of the file may hold a "%1" of its own.
        return QStringLiteral("the ring heads were %1%2; %3 (%4, %5)")
            .arg(QLatin1String(read[0].fault->both), values,
                 QLatin1String(guessed ? "taken from the newest rows" : "kept as the recorder held them"),
                 QString::number(ids[0]), QString::number(ids[1]));
    }
    QStringList clauses;
    for (int r = 0; r < 2; ++r) {
        if (!read[r].fault)
            continue;
        QString clause = QStringLiteral("the %1 ring's head was %2")
                             .arg(QLatin1String(r == 0 ? "short" : "long"),
                                  QLatin1String(read[r].fault->one));
        if (!read[r].value.isEmpty())
            clause += QStringLiteral(" (%1)").arg(read[r].value);
        if (!guessed)
            clause += QStringLiteral("; kept as the recorder held it (%1)").arg(ids[r]);
        else if (ids[r] != 0)
            clause += QStringLiteral("; taken from its newest row (%1)").arg(ids[r]);
        else
            clause += QStringLiteral("; the ring has no row with an id of the ring and a stamp to "
                                     "take it from, so it starts at id 1");
        clauses << clause;
    }
    return clauses.join(QStringLiteral("; "));
}

bool mscom::StoreRingRow(const Ring& ring, int32_t id, const basic::DayStamp& stamp)
{
    // Row and head in one transaction: the head names a row only once the
    // row is stored, and a crash leaves both or neither.
    error_.clear();
    bool ok = Begin() && rs_.Open(QString::fromLatin1(ring.findSql), {id});
    if (ok && rs_.RecordCount() == 0)
        ok = rs_.AddNew();
    using namespace db::ring;
    ok = ok && rs_.SetField(Id, id) && rs_.SetField(Date, stamp.date)
         && rs_.SetField(Time, stamp.time);
    for (int i = 0; ok && i < ValueCount; ++i)
        ok = rs_.SetField(FirstValue + i, static_cast<double>(StatusValues[i]));
    ok = ok && rs_.Update();
    rs_.Close();
    ok = ok && rs_.Open(QString::fromLatin1(kHeadsSql));
    if (ok && rs_.AtEnd()) {
        // The row vanished since this tick read it: store both heads anew.
        ok = rs_.AddNew() && rs_.SetField(db::heads::ShortHead, ShortRingId)
             && rs_.SetField(db::heads::ShortHeadCopy, ShortRingId)
             && rs_.SetField(db::heads::LongHead, LongRingId)
             && rs_.SetField(db::heads::LongHeadCopy, LongRingId);
    }
    ok = ok && rs_.SetField(ring.headField, id) && rs_.SetField(ring.headField + 1, id)
         && rs_.Update();
    if (!ok && error_.isEmpty())
        Failed(rs_.LastError(), rs_.LastSqlError());
    return End(ok);
}

void mscom::Timer1_Timer()
{
    // One reading of the clock, in whole seconds as the stamps are kept,
    // serves every stamp and elapsed test of this tick: a tick at midnight
    // cannot stamp a date of one day with a time of the other.
    QDateTime reading = clock_();
    reading = reading.addMSecs(-reading.time().msec());
    now_ = basic::SplitDayStamp(reading);

    // A fold asked last tick is over long since, unless the disk is slow.
    folder_.Await();
    WatchFolder();
    if (connected_)
        FollowPath();
    if (reopen_ && pacing_.Due())
        Reconnect();

    ServeRequest(kConfRecord, confFault_);
    ServeRequest(kCaliRecord, caliFault_);

    const bool rings = connected_ && TakeRings();
    if (rings)
        ReadHeads();
    if (ShortRingId >= db::ring::MaxId)
        ShortRingId = 0;
    if (LongRingId >= db::ring::MaxId)
        LongRingId = 0;

    if (okitime() >= 1) {
        ShortRingId = ShortRingId + 1;
        ShortRecTime = now_.time;
        ShortRecDate = now_.date;
        if (rings)
            ReportRing(0, StoreRingRow(kShortRing, ShortRingId, now_));
        if (CurveOpen)
            NewShortRec = true;
    }
    if (Rec1_time() >= 10) {
        LongRingId = LongRingId + 1;
        LongRecTime = now_.time;
        LongRecDate = now_.date;
        if (rings)
            ReportRing(1, StoreRingRow(kLongRing, LongRingId, now_));
        if (CurveOpen)
            NewLongRec = true;
    }

    // Whatever this tick or an earlier one stored goes from the log into the
    // file now; a fold that a reader held up is tried again every tick.
    if (connected_)
        folder_.Fold(QSqlDatabase::database(connection_, false));
}
