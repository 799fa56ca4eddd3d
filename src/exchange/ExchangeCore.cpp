/*
 * Moves register blocks between the controller and its buffers in both directions, and builds the
 * texts that report each exchange. An export reads its blocks into a staged copy of the shared
 * buffer. Only when every read succeeds does it replace the buffer, raise the request's flag and
 * set its result to Pending. ExportResultText has text only once that result is Stored or Failed,
 * and WithdrawRequest clears the flag and the result. An import first reads one database record
 * with FindWholeRecord and checks that each value fits a register; RunWrites then sends
 * record.buffer one register at a time, and ProgressPace limits how often progress is shown.
 */
#include "exchange/ExchangeCore.h"

#include "device/DeviceLink.h"
#include "exchange/ExchangeShared.h"
#include "platform/basic/daynumbers.h"
#include "platform/basic/logtext.h"
#include "platform/basic/numbers.h"
#include "platform/db/ReadOnlyReader.h"
#include "platform/db/RecordSet.h"
#include "platform/db/Tables.h"
#include "platform/modbus/modbus_rtu.h"

#include <algorithm>
#include <chrono>
#include <cmath>

// All warnings from the exports and imports go to this category.
Q_LOGGING_CATEGORY(lcExchange, "zc4160.exchange")

namespace exchange {

namespace {

// The registers of the configuration record in three reads of 64, the bar
// at 20, 40 and 60 after each; the calibration block in one read of 64.
constexpr ExportRead kConfigReads[] = {
    {4097, 64, 0, 20},
    {4161, 64, 64, 40},
    {4225, 64, 128, 60},
};
// The calibration read's progress mark is 0, so its only progress call reports 0.
constexpr ExportRead kCalibrationReads[] = {
    {24577, 64, 0, 0},
};

// Every read of an export lands inside the buffer it fills.
template <size_t N>
constexpr bool ReadsFit(const ExportRead (&reads)[N], size_t bufferSize)
{
    return std::ranges::all_of(reads, [bufferSize](const ExportRead& read) {
        return BlockFits(read.element, read.count, bufferSize);
    });
}
// These checks are made at compile time: the last configuration read reaches element 128 + 64 =
// 192, and a buffer that is too short for any read stops the build.
static_assert(ReadsFit(kConfigReads, std::tuple_size_v<decltype(ConfBuf)>));
static_assert(ReadsFit(kCalibrationReads, std::tuple_size_v<decltype(CaliBuf)>));

// Each request ties together its reads, the buffer it fills, and the flag and result that
// RunExport sets.
const ExportRequest kConfigExport{"configuration export", kConfigReads, ConfBuf, &SaveConfFlag,
                                  &SaveConfResult};
const ExportRequest kCalibrationExport{"calibration export", kCalibrationReads, CaliBuf,
                                       &SaveCaliFlag, &SaveCaliResult};

// 161 values: the configuration tabs' block 4097..4255 and 4256, 4257; the
// rest of the record (4258..4288) is kept in the database only.
constexpr int kConfigImportCount = 161;
// The import writes 161 values, from register 4097 through 4257.
const ImportRecord kConfigImport{"configuration import", db::ConfTable, db::conf::FirstValue,
                                 kConfigImportCount, 4097, ImportBuf};
const ImportRecord kCalibrationImport{"calibration import", db::CaliTable,
                                      db::cali::FirstValue, db::cali::ValueCount, 24577,
                                      CaliImportBuf};

} // namespace

// ---- Texts ---------------------------------------------------------------

QString PercentText(double percent)
{
    return basic::DigitPatternText(percent, 1, 2) + u'%';
}

Stamp StampOf(const QDateTime& local)
{
    // Milliseconds are dropped before the split, so 12:00:00.750 is stamped as 12:00:00.
    const basic::DayStamp day = basic::SplitDayStamp(local.addMSecs(-local.time().msec()));
    return {static_cast<float>(day.date), static_cast<float>(day.time)};
}

QString SaveNumberText(const Stamp& stamp)
{
    // A single-precision sum: for present-day dates it moves in steps of
    // 1/256 day.
    const float sum = stamp.StampDate + stamp.StampTime;
    return basic::DigitPatternText(static_cast<double>(sum), 5, 4);
}

// ---- Export --------------------------------------------------------------

const ExportRequest& ConfigExport() { return kConfigExport; }
const ExportRequest& CalibrationExport() { return kCalibrationExport; }

void WithdrawRequest(const ExportRequest& request)
{
    *request.flag = false;
    *request.result = {};
}

// The loop keeps reading after a failure, so the progress marks still run 20, 40, 60. On failure
// the function returns false and leaves the buffer, flag and result untouched.
bool RunExport(const ExportRequest& request, const std::function<void(int)>& progress)
{
    // The reads land in a copy; the buffer takes them only all together.
    std::vector<int32_t> staged(request.buffer.begin(), request.buffer.end());
    bool ok = true;
    for (const ExportRead& read : request.reads) {
        const int32_t result = ReadBlock(
            read.first, std::span(staged).subspan(size_t(read.element), size_t(read.count)));
        // The warning is logged only for the first failed read; ok is still true at that point.
        if (result != 0 && ok)
            qCWarning(lcExchange, "%s: the read of %d registers from %d failed (%d); no record "
                                  "requested",
                      request.what, read.count, read.first, result);
        ok = ok && result == 0;
        // The progress mark is passed on after every read, including a failed one.
        if (progress)
            progress(read.progress);
    }
    if (!ok)
        return false;
    // The buffer is copied only after all reads succeed, so it never holds a mix of old and new
    // blocks.
    std::copy(staged.begin(), staged.end(), request.buffer.begin());
    *request.flag = true;
    *request.result = {SaveOutcome::Pending, 0};
    return true;
}

std::optional<QString> ExportResultText(const SaveResult& result)
{
    switch (result.outcome) {
    case SaveOutcome::Stored: return QString::fromUtf8(kExportStored);
    case SaveOutcome::Failed: return QString::fromUtf8(kExportFailed);
    // None and Pending have nothing to show yet.
    case SaveOutcome::None:
    case SaveOutcome::Pending: break;
    }
    return std::nullopt;
}

// ---- Import --------------------------------------------------------------

const ImportRecord& ConfigImport() { return kConfigImport; }
const ImportRecord& CalibrationImport() { return kCalibrationImport; }

namespace {

// If the table is unknown, the list is empty, and RecordQuerySql then selects nothing and tests
// against an empty field name.
QStringList FieldNamesOf(const ImportRecord& record)
{
    const db::TableLayout* table = db::FindTable(QString::fromLatin1(record.table));
    return table ? db::FieldNames(*table) : QStringList();
}

// A field's value as the log shows it: a text or a byte array from the
// file quoted, escaped and cut (it may hold anything), a number as it is.
QString ValueText(const QVariant& field)
{
    return basic::LogValue(field, QStringLiteral("nothing"));
}

} // namespace

// The query selects record.count fields, starting at firstValueField, each written as
// "table"."field". The record filter uses the first field of the layout; for the configuration
// import that is 161 columns.
QString RecordQuerySql(const ImportRecord& record)
{
    const QStringList names = FieldNamesOf(record);
    // The table name keeps a trailing dot for qualifying the fields; chopped(1) removes it for the
    // from clause.
    const QString table = db::QuotedName(QString::fromLatin1(record.table)) + u'.';
    QStringList values;
    for (const QString& name : names.mid(record.firstValueField, record.count))
        values << table + db::QuotedName(name);
    return QStringLiteral("select %1 from  %2 where %3")
        .arg(values.join(QStringLiteral(", ")), table.chopped(1),
             db::RecordNumberTest(QString::fromLatin1(record.table), names.value(0)));
}

std::optional<qint64> RecordNumberOf(const QString& entry)
{
    // Zero counts as no record. So do fractions such as 2.5, infinities, and numbers above
    // MaxRecordNumber.
    const double n = basic::LeadingNumber(entry);
    // Whole numbers only, and only those a double holds exactly.
    if (n == 0 || !std::isfinite(n) || n != std::floor(n)
        || std::fabs(n) > double(db::MaxRecordNumber))
        return std::nullopt;
    return static_cast<qint64>(n);
}

std::optional<int32_t> RegisterValueOf(const QVariant& field)
{
    bool ok = false;
    const double v = field.isNull() ? 0.0 : field.toDouble(&ok);
    // A value is refused if it is fractional, not finite, or outside the register range.
    if (!ok || !std::isfinite(v) || v != std::floor(v) || !modbus::FitsRegister(v))
        return std::nullopt;
    return static_cast<int32_t>(v);
}

// The check stops at the first unfit field and reports its index; if the third field fails,
// *refused is 2.
std::optional<std::vector<int32_t>> WholeValues(const QVariantList& fields, int* refused)
{
    std::vector<int32_t> values;
    values.reserve(static_cast<size_t>(fields.size()));
    for (const QVariant& field : fields) {
        const std::optional<int32_t> v = RegisterValueOf(field);
        if (!v) {
            if (refused)
                *refused = static_cast<int>(values.size());
            return std::nullopt;
        }
        values.push_back(*v);
    }
    return values;
}

std::optional<std::vector<int32_t>> FindWholeRecord(const QString& connection,
                                                    const ImportRecord& record,
                                                    std::optional<qint64> number,
                                                    QueryFault* fault)
{
    // Without a record number no query is run.
    if (!number)
        return std::nullopt;
    bool found = false;
    bool refused = false;
    QString refusal;
    QVariantList fields;
    // One state of the file (db::ReadConsistent), read again from the start
    // where a writer changed it meanwhile under a reader without journals.
    bool ran = false;
    const auto read = [&] {
        ran = true;
        // Each run starts from a clear state, so a second run keeps nothing from the first.
        found = refused = false;
        fields.clear();
        db::RecordSet rs(connection);
        const bool opened = rs.Open(RecordQuerySql(record), {*number});
        // A record counts as found only when the statement opened and returned a row.
        found = opened && !rs.AtEnd();
        // A connection that is not open was logged by the window's load;
        // what counts here is a statement the database refused, at its
        // start or at its first row.
        if (rs.LastSqlError().isValid()) {
            refused = true;
            refusal = rs.LastError();
            return false;
        }
        // Only the first row is read, and only record.count fields from it.
        for (int i = 0; found && i < record.count; ++i)
            fields << rs.Field(i);
        rs.Close();
        return true;
    };
    db::ReadConsistent(connection, [&](QSqlDatabase&) { return read(); });
    // If ReadConsistent did not call back, the record is read once directly.
    if (!ran)
        read();
    // A refused statement is reported through fault and yields no values; a missing row yields
    // none silently.
    if (refused) {
        if (fault)
            fault->Failed(refusal);
        return std::nullopt;
    }
    if (!found)
        return std::nullopt;
    // The unfit index names both the field and the register; an index of 5 in the configuration
    // import names register 4102.
    int unfit = 0;
    auto values = WholeValues(fields, &unfit);
    if (!values)
        qCWarning(lcExchange, "%s: record %lld is not imported: its field \"%s\" (register %d) "
                              "holds %s, which is no value a register can be written with",
                  record.what, static_cast<long long>(*number),
                  qUtf8Printable(FieldNamesOf(record).value(record.firstValueField + unfit)),
                  record.firstRegister + unfit, qUtf8Printable(ValueText(fields.value(unfit))));
    return values;
}

// sent_ starts at count, so a run that is never cut short counts every write as sent.
WriteRun::WriteRun(int32_t firstRegister, int count)
    : first_(firstRegister), count_(count), sent_(count)
{
}

void WriteRun::Record(int i, int32_t result)
{
    if (result == 0)
        return;
    ++failures_;
    // The first failed register stays the earliest one; later failures only raise the count.
    if (!firstFailed_)
        firstFailed_ = first_ + i;
}

double WriteRun::Percent(int i) const
{
    // For 161 writes, i = 80 gives 50% and i = 160 gives 100%. A single write shows 100% at once.
    return count_ > 1 ? static_cast<double>(i) / static_cast<double>(count_ - 1) * 100.0 : 100.0;
}

QString WriteRun::EndText() const
{
    if (Succeeded())
        return QStringLiteral(" DOWN OK");
    // When no write failed, the named register is first_ + sent_. RunWrites treats first + Sent()
    // - 1 as the last register written, so this is the next one.
    const int32_t named = firstFailed_ ? *firstFailed_ : first_ + sent_;
    return QStringLiteral(" DOWN ERR ") + basic::PlainText(int64_t(named));
}

ProgressPace::ProgressPace(Clock clock) : clock_(std::move(clock))
{
    // The default clock is the steady clock in milliseconds, so changes to the wall clock cannot
    // stall or rush the frames.
    if (!clock_)
        clock_ = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        };
}

bool ProgressPace::Due(bool last)
{
    const qint64 now = clock_();
    // A frame is skipped if it comes within kProgressFrameMs of the last one shown. The first
    // frame and the last one are always shown.
    if (!last && shown_ && now - *shown_ < kProgressFrameMs)
        return false;
    shown_ = now;
    return true;
}

// yield is asked before each write, and a false answer stops the run there. step runs after each
// write, failed or not.
WriteRun RunWrites(const ImportRecord& record, const std::function<bool()>& yield,
                   const std::function<void(const WriteRun&, int)>& step)
{
    WriteRun run(record.firstRegister, record.count);
    for (int i = 0; i < record.count; ++i) {
        if (!yield()) {
            run.CutShort(i);
            break;
        }
        // A failed write does not stop the loop; the remaining registers are still sent.
        run.Record(i, WriteRegister(record.firstRegister + i, record.buffer[size_t(i)],
                                    WriteRule::NoAnswer));
        step(run, i);
    }
    if (run.FirstFailed())
        qCWarning(lcExchange, "%s: %d of %d writes failed, the first at register %d",
                  record.what, run.Failures(), run.Count(), *run.FirstFailed());
    // The controller now holds part of the record and part of what it had:
    // say where the record stops.
    const int left = run.Count() - run.Sent();
    // If Sent() is 10 of 161 in the configuration import, the warning names 4106 as the last
    // register written and 151 writes left.
    if (left > 0 && run.Sent() > 0)
        qCWarning(lcExchange, "%s cut short: its window went away; the last register written "
                              "is %d, %d of %d writes left",
                  record.what, record.firstRegister + run.Sent() - 1, left, run.Count());
    else if (left > 0)
        qCWarning(lcExchange, "%s cut short: its window went away before the first write; "
                              "%d of %d writes left",
                  record.what, left, run.Count());
    return run;
}

} // namespace exchange
