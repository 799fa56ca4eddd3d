/*
 * Exports one ring of the station's database as CSV: Parse turns the arguments into a Request,
 * Export checks the file and opens a Spool, and RowReader reads the ring through a read-only
 * connection into that spool before anything reaches the output. Read resets the spool and writes
 * the header on each call, so ReadConsistent may run it more than once and only the last pass is
 * kept. PutRow filters and formats each row into room reserved in the spool's buffer. Only after
 * the connection is closed and removed does CopyTo send the finished file to the output
 * descriptor.
 */
#include "app/RingExport.h"

#include "platform/basic/daynumbers.h"
#include "platform/db/DatabaseFile.h"
#include "platform/db/ReadOnlyReader.h"
#include "platform/db/RecordSet.h"
#include "platform/db/Rings.h"
#include "platform/db/Tables.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sqlite3.h>
#include <string_view>
#include <unistd.h>

namespace ringexport {

const char* const kHelp =
    "zc4160-station --export short|long [--from \"YYYY-MM-DD HH:MM:SS\"] [--to \"YYYY-MM-DD HH:MM:SS\"]\n"
    "  Writes the rows the station recorded as CSV on standard output, for a\n"
    "  spreadsheet or a script, and ends. It shows no window, opens no port and\n"
    "  needs no display.\n"
    "    short   the short ring: a row a second, the last 65,500 seconds (about 18 hours)\n"
    "    long    the long ring: a row every ten seconds, about 7.5 days\n"
    "  The file is the station's database: the one named by ZC4160_DB, else\n"
    "  $XDG_DATA_HOME/Lumo/Rdatabj.db (~/.local/share/Lumo/Rdatabj.db).\n"
    "  First a header line, then one line a row, oldest first:\n"
    "    Time,PV,OP,SV,PV1,PV2,SV1,SV2,Register 8\n"
    "  Time is the station's local clock as it stored the row. The values are\n"
    "  the recorded single-precision numbers, each in the shortest form that\n"
    "  reads back to the same single. Seconds the station did not record are\n"
    "  not in the file: a gap stays a gap.\n"
    "  --from, --to   only the rows at or after, at or before that time (quotes\n"
    "                 may be left out, or a T put between date and time).\n"
    "  The export only reads: it may run while a station records into the file,\n"
    "  as another user who may only read it, and it changes nothing.\n"
    "  A missing file, a file that is not the station's database, a wrong ring\n"
    "  name or time: one line on standard error, exit status 1 (the file) or 2\n"
    "  (the command line), no row. A reader that stops early (| head) ends the\n"
    "  export quietly.\n"
    "  Example: zc4160-station --export long --from \"2026-03-14 08:00:00\" > day.csv\n";

namespace {

// The Qt connection name; Export removes it once its QSqlDatabase copy has gone out of scope, so a
// later export in the same process can use the name again.
const QString kConnection = QStringLiteral("export");
constexpr const char* kName = "zc4160-station";
constexpr const char* kHeader = "Time,PV,OP,SV,PV1,PV2,SV1,SV2,Register 8\n";
// 128 plus SIGPIPE's number 13; Export returns it itself, because Run ignores the signal instead
// of dying of it.
constexpr int kPipeGone = 141;   // as a shell shows a program ended by SIGPIPE

// Maps the name typed after --export to its table and to the head field ReadHead is given; a
// Request points into kRings, whose static storage outlives it.
struct RingChoice {
    const char* name;
    const char* table;
    int headField;
};
constexpr RingChoice kRings[] = {
    {"short", db::ShortRingTable, db::heads::ShortHead},
    {"long", db::LongRingTable, db::heads::LongHead},
};

// ---- Faults: one line each on standard error ---------------------------

void Say(int err, const QString& text)
{
    // The whole line is built first so that a single write carries it, prefixed with the program's
    // name.
    const QByteArray line = QByteArray(kName) + ": " + text.toLocal8Bit() + '\n';
    // Nothing more can be done where standard error is gone.
    [[maybe_unused]] const ssize_t n = ::write(err, line.constData(), static_cast<size_t>(line.size()));
}

QString Quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// Writes all of data to fd; errno is kept on failure.
bool WriteAll(int fd, const char* data, size_t size)
{
    // Loops because write may take only part of the data; a call cut short by a signal (EINTR) is
    // retried, and a write of 0 bytes counts as a failure, for which Flush substitutes EIO when
    // errno is 0.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// ---- Times ---------------------------------------------------------------

// A time as whole seconds since day 0 of the day numbers.
qint64 SecondKey(const QDate& date, const QTime& time)
{
    // Milliseconds are dropped, so 10:00:00.900 and 10:00:00 both give the day's number times
    // 86400 plus 36000; the bounds and the rows both go through this function, so they compare on
    // one scale.
    return static_cast<qint64>(basic::DayNumber(date)) * 86400 + time.msecsSinceStartOfDay() / 1000;
}

std::optional<qint64> ParseTime(const QString& text)
{
    // Exactly four-two-two digits, a space or T, then two-two-two; the text is trimmed first, so
    // surrounding spaces are accepted.
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})[ T](\\d{2}):(\\d{2}):(\\d{2})$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    auto n = [&](int i) { return m.captured(i).toInt(); };
    const QDate date(n(1), n(2), n(3));
    const QTime time(n(4), n(5), n(6));
    // The pattern alone lets through dates such as 2026-02-30 or times such as 24:00:00; QDate and
    // QTime reject them here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return SecondKey(date, time);
}

// ---- The command line ------------------------------------------------------

struct Request {
    // ring points into kRings; from and to are SecondKey values, and an unset one means no bound
    // on that side.
    const RingChoice* ring = nullptr;
    std::optional<qint64> from, to;
    bool help = false;
};

// The request, or the line that says what is wrong with it.
std::optional<Request> Parse(const QStringList& args, QString& fault)
{
    Request r;
    bool ringGiven = false;
    QString ringName;
    QString fromText, toText;
    bool fromGiven = false, toGiven = false;
    // The help wins wherever it stands, even as the value of an option.
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        r.help = true;
        return r;
    }
    for (int i = 0; i < args.size(); ++i) {
        QString option = args[i];
        std::optional<QString> value;
        // Splits "--to=2026-03-14 10:00:00" at the first '=' into the option "--to" and its value;
        // "--export=" gives an empty ring name, which is refused later as no ring.
        const qsizetype eq = option.indexOf(QLatin1Char('='));
        if (option.startsWith(QLatin1String("--")) && eq > 0) {
            value = option.mid(eq + 1);
            option.truncate(eq);
        }
        struct Valued {
            const char* option;
            bool* given;
            QString* text;
        };
        // One table drives both the lookup of the option and the check that it is not given twice;
        // given and text point at the locals above.
        const Valued valued[] = {{"--export", &ringGiven, &ringName},
                                 {"--from", &fromGiven, &fromText},
                                 {"--to", &toGiven, &toText}};
        const Valued* hit = nullptr;
        for (const Valued& v : valued)
            if (option == QLatin1String(v.option))
                hit = &v;
        // Anything other than these three options, including a stray value or a Qt option such as
        // -platform, is refused.
        if (!hit) {
            fault = QStringLiteral("unknown argument %1: see %2 --help")
                        .arg(Quoted(args[i]), QLatin1String(kName));
            return std::nullopt;
        }
        if (*hit->given) {
            fault = QStringLiteral("%1 is given twice: give it once").arg(option);
            return std::nullopt;
        }
        if (!value) {
            if (i + 1 >= args.size()) {
                fault = option == QLatin1String("--export")
                            ? QStringLiteral("--export needs a ring: write --export short or --export long")
                            : QStringLiteral("%1 needs a time: write it as \"YYYY-MM-DD HH:MM:SS\"")
                                  .arg(option);
                return std::nullopt;
            }
            // The next argument is taken whatever it is, so "--from --to" makes "--to" the text of
            // --from, which then fails as not a time.
            value = args[++i];
        }
        // A time typed without quotes comes as two arguments.
        static const QRegularExpression dateOnly(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
        static const QRegularExpression clockOnly(QStringLiteral("^\\d{2}:\\d{2}:\\d{2}$"));
        // Unquoted, "--from 2026-03-14 08:00:00" arrives as "2026-03-14" and "08:00:00" and is
        // joined back into one value; this also applies after "--from=2026-03-14", but never to
        // the ring name.
        if (hit->text != &ringName && dateOnly.match(*value).hasMatch() && i + 1 < args.size()
            && clockOnly.match(args[i + 1]).hasMatch())
            *value += QLatin1Char(' ') + args[++i];
        *hit->given = true;
        *hit->text = *value;
    }
    // Reached when, for example, only --from is given.
    if (!ringGiven) {
        fault = QStringLiteral("--export needs a ring: write --export short or --export long");
        return std::nullopt;
    }
    // The name must match exactly, case included.
    for (const RingChoice& ring : kRings)
        if (ringName == QLatin1String(ring.name))
            r.ring = &ring;
    if (!r.ring) {
        fault = QStringLiteral("there is no ring %1: write --export short (a row a second) or "
                               "--export long (a row every ten seconds)")
                    .arg(Quoted(ringName));
        return std::nullopt;
    }
    struct Bound {
        const char* option;
        bool given;
        const QString& text;
        std::optional<qint64>& key;
    };
    // Each Bound holds a reference to the request's own optional, so what ParseTime returns lands
    // directly in r.from or r.to.
    for (const Bound& b :
         {Bound{"--from", fromGiven, fromText, r.from}, Bound{"--to", toGiven, toText, r.to}}) {
        if (!b.given)
            continue;
        b.key = ParseTime(b.text);
        if (!b.key) {
            fault = QStringLiteral("%1 %2 is not a time: write it as \"YYYY-MM-DD HH:MM:SS\", "
                                   "such as \"2026-03-14 10:00:00\"")
                        .arg(QLatin1String(b.option), Quoted(b.text));
            return std::nullopt;
        }
    }
    // Equal bounds are allowed and select a single second.
    if (r.from && r.to && *r.from > *r.to) {
        fault = QStringLiteral("--from %1 is after --to %2: give the earlier time to --from")
                    .arg(Quoted(fromText.trimmed()), Quoted(toText.trimmed()));
        return std::nullopt;
    }
    return r;
}

// ---- The rows --------------------------------------------------------------

// The CSV as it is made: in a temporary file with no name, not in memory,
// so that memory stays the same however many rows there are. The rows go
// out only once the read is over: the read then lasts as long as the
// database takes, not as long as a slow reader of the output, and a read
// that is made again starts its file afresh.
class Spool {
public:
    // The file has no name, so closing its descriptor is the only clean-up it needs.
    ~Spool()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool Open()
    {
        const QByteArray folder = QFile::encodeName(QDir::tempPath());
        // O_TMPFILE makes a file with no name in the folder; the file systems that lack support
        // for it fail with one of the three errors tested next.
        fd_ = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
            // A file system without nameless files: a named one, gone at once.
            QByteArray name = folder + "/zc4160-export-XXXXXX";
            // mkostemp replaces the XXXXXX in place; unlinking at once leaves a file that
            // disappears when the descriptor closes.
            fd_ = ::mkostemp(name.data(), O_CLOEXEC);
            if (fd_ >= 0)
                ::unlink(name.constData());
        }
        if (fd_ < 0)
            error_ = errno;
        return fd_ >= 0;
    }
    // Drops any buffered bytes and empties the file, so a repeated Read starts from nothing; once
    // an error is recorded this is skipped, and the error stays for the final Flush to report.
    void Restart()
    {
        used_ = 0;
        if (error_ == 0 && (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0))
            error_ = errno;
    }
    // Room for at least n more bytes at Tail().
    char* Room(size_t n)
    {
        // The caller writes up to n bytes at the returned pointer and then hands the end to
        // Commit; n must not exceed kSize, or the buffer overflows.
        if (kSize - used_ < n)
            Flush();
        return buffer_.data() + used_;
    }
    void Commit(char* end) { used_ = static_cast<size_t>(end - buffer_.data()); }
    void Put(std::string_view text)
    {
        // Copies in chunks and flushes each time the buffer fills, so text longer than the buffer
        // still goes through.
        while (!text.empty()) {
            const size_t n = std::min(text.size(), kSize - used_);
            std::memcpy(buffer_.data() + used_, text.data(), n);
            used_ += n;
            text.remove_prefix(n);
            if (used_ == kSize)
                Flush();
        }
    }
    bool Flush()
    {
        // After the first error, later data is dropped but used_ is still reset, so Room keeps
        // finding space; the fault surfaces only when the return value or Error() is checked.
        if (error_ == 0 && used_ > 0 && !WriteAll(fd_, buffer_.data(), used_))
            error_ = errno ? errno : EIO;
        used_ = 0;
        return error_ == 0;
    }
    int Error() const { return error_; }

    // Copies the file to out; false with errno set where out fails.
    bool CopyTo(int out)
    {
        // CopyTo reuses buffer_, so it must come after the final Flush or buffered bytes would be
        // overwritten; Export reads errno after a failure, which holds the error of the lseek,
        // read or write that failed.
        if (::lseek(fd_, 0, SEEK_SET) != 0)
            return false;
        for (;;) {
            const ssize_t n = ::read(fd_, buffer_.data(), kSize);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                error_ = errno;
                return false;
            }
            if (n == 0)
                return true;
            if (!WriteAll(out, buffer_.data(), static_cast<size_t>(n)))
                return false;
        }
    }

private:
    // 64 KiB: the size of the line buffer and of each chunk CopyTo reads and writes.
    static constexpr size_t kSize = 1 << 16;
    int fd_ = -1;
    int error_ = 0;
    size_t used_ = 0;
    std::array<char, kSize> buffer_{};
};

char* PutDigits(char* p, int value, int width)
{
    // Fills from the right, zero-padded: value 7, width 2 gives "07". Digits beyond the width are
    // dropped, and the value must not be negative.
    for (int i = width - 1; i >= 0; --i) {
        p[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return p + width;
}

// A stored value in the shortest form that reads back to it: the values
// are singles, kept as the exact double of the single, and read back as a
// single; any other number (not one the station stores) as a double.
char* PutValue(char* p, char* end, sqlite3_stmt* row, int column)
{
    // A single 0.1f is stored as the double 0.100000001490116…, which converts back to the same
    // float, so it prints as "0.1"; a double 0.1 is no single and prints through the double path.
    // NaN never compares equal, so it takes the double path.
    switch (sqlite3_column_type(row, column)) {
    case SQLITE_INTEGER:
        return std::to_chars(p, end, sqlite3_column_int64(row, column)).ptr;
    case SQLITE_FLOAT: {
        const double v = sqlite3_column_double(row, column);
        const auto single = static_cast<float>(v);
        if (static_cast<double>(single) == v)
            return std::to_chars(p, end, single).ptr;
        return std::to_chars(p, end, v).ptr;
    }
    default:
        return p;   // nothing stored, or not a number: an empty field
    }
}

// Picks Export's message: NotStation and Spool have their own, and Unreadable falls to the
// default.
enum class ReadFault { None, NotStation, Unreadable, Spool };

struct RowReader {
    const Request& request;
    Spool& spool;
    ReadFault fault = ReadFault::None;
    QString reason;

    // Fail is passed primary codes only (Read masks extended codes with 0xff), so these
    // comparisons see SQLITE_ERROR and not its extended variants.
    void Fail(int code, const QString& text)
    {
        // A table or field the file lacks, or a file that is not SQLite's.
        const bool notStation = code == SQLITE_ERROR || code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
        fault = notStation ? ReadFault::NotStation : ReadFault::Unreadable;
        reason = text;
    }

    bool Read(QSqlDatabase& d)
    {
        fault = ReadFault::None;
        // Restart and the header come first, so each attempt rebuilds the whole file from nothing.
        spool.Restart();
        spool.Put(kHeader);
        QSqlError error;
        std::optional<int32_t> head = db::ring::ReadHead(d, request.ring->headField, &error);
        // Where sl_void names no head of the ring (none, no number, outside
        // the ring, or 0 while the ring has rows), the newest row stands for
        // it, as the recorder takes it when it starts on such a file.
        if ((!head || *head == 0) && !error.isValid())
            head = db::ring::NewestId(d, request.ring->table, &error);
        if (error.isValid()) {
            Fail(error.nativeErrorCode().toInt(), error.databaseText());
            return false;
        }
        // The older run is read first, then the newer, each in id order; an empty run is skipped.
        const db::ring::IdWindow ids = db::ring::Unrolled(head.value_or(0));
        const QString table = QLatin1String(request.ring->table);
        const QString id = db::FieldNames(*db::FindTable(table)).first();
        // The same statement serves both runs, with the run's first and last ids bound as ?1 and
        // ?2.
        const QByteArray sql =
            db::SpellOutStar(QStringLiteral("select * from  %1 where %2 between ?1 and ?2 order by %2").arg(table, id))
                .toUtf8();
        // Rows are stepped through SQLite directly rather than a QSqlQuery, writing each straight
        // into the spool.
        sqlite3* h = db::NativeHandle(d);
        for (const db::ring::IdRun& run : {ids.older, ids.newer}) {
            if (run.Empty())
                continue;
            sqlite3_stmt* rows = nullptr;
            // A failed prepare also leaves rc different from SQLITE_DONE, so it is reported
            // through the same Fail call as a failed step.
            int rc = sqlite3_prepare_v2(h, sql.constData(), static_cast<int>(sql.size()), &rows, nullptr);
            if (rc == SQLITE_OK) {
                sqlite3_bind_int(rows, 1, run.first);
                sqlite3_bind_int(rows, 2, run.last);
                while ((rc = sqlite3_step(rows)) == SQLITE_ROW)
                    PutRow(rows);
            }
            if (rc != SQLITE_DONE)
                Fail(sqlite3_extended_errcode(h) & 0xff, QString::fromUtf8(sqlite3_errmsg(h)));
            // Called even after a failed prepare, when rows is still null; finalizing a null
            // statement does nothing.
            sqlite3_finalize(rows);
            if (fault != ReadFault::None)
                return false;
        }
        // Reports any write error the spool met during all the rows, not only in this last write.
        if (!spool.Flush()) {
            fault = ReadFault::Spool;
            reason = QString::fromLocal8Bit(std::strerror(spool.Error()));
            return false;
        }
        return true;
    }

    void PutRow(sqlite3_stmt* row)
    {
        // Room reserves the worst case before any byte is written, so a line is never split across
        // a flush.
        constexpr size_t kLine = 512;   // 19 + 8 x (1 + at most 24) + 1
        char* const start = spool.Room(kLine);
        char* const end = start + kLine;
        char* p = start;
        // A stamp is two numbers: a text or a blob (which SQLite would read
        // as 0, day 0) or a number that is no day has no time to show.
        const auto number = [row](int column) {
            const int type = sqlite3_column_type(row, column);
            return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
        };
        // Filtering happens here, row by row, not in the SQL: a row outside the bounds writes
        // nothing and is never committed.
        if (number(db::ring::Date) && number(db::ring::Time)) {
            const QDate date = basic::DateFromDayNumber(sqlite3_column_double(row, db::ring::Date));
            const QTime time = basic::TimeFromDayNumber(sqlite3_column_double(row, db::ring::Time));
            // Limiting the year to 1 to 9999 keeps it within the four digits PutDigits writes.
            if (date.isValid() && time.isValid() && date.year() >= 1 && date.year() <= 9999) {
                const qint64 key = SecondKey(date, time);
                // With --from 2026-03-14 08:00:00, a row stamped 07:59:59 gives a key one below
                // the bound and is skipped.
                if ((request.from && key < *request.from) || (request.to && key > *request.to))
                    return;
                p = PutDigits(p, date.year(), 4);
                *p++ = '-';
                p = PutDigits(p, date.month(), 2);
                *p++ = '-';
                p = PutDigits(p, date.day(), 2);
                *p++ = ' ';
                p = PutDigits(p, time.hour(), 2);
                *p++ = ':';
                p = PutDigits(p, time.minute(), 2);
                *p++ = ':';
                p = PutDigits(p, time.second(), 2);
            } else if (request.from || request.to) {
                return;
            }
        } else if (request.from || request.to) {
            return;   // a row without a time is within no bounds
        }
        // Each value is preceded by a comma, so a row without a time begins with ",".
        for (int k = 0; k < db::ring::ValueCount; ++k) {
            *p++ = ',';
            p = PutValue(p, end, row, db::ring::FirstValue + k);
        }
        *p++ = '\n';
        // Only a committed line counts; the early returns above leave used_ as it was.
        spool.Commit(p);
    }
};

} // namespace

bool Asked(int argc, char** argv)
{
    // Starts at 1 to skip the program's name; only the exact "--export" or "--export=…" counts, so
    // "-export" does not.
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--export" || a.starts_with("--export="))
            return true;
    }
    return false;
}

int Export(const QStringList& args, int out, int err)
{
    QString fault;
    const std::optional<Request> request = Parse(args, fault);
    if (!request) {
        Say(err, fault);
        return 2;
    }
    if (request->help)
        return WriteAll(out, kHelp, std::strlen(kHelp)) ? 0 : 1;

    // Never made here: a missing file is an error, not an empty ring.
    const QString path = db::DatabasePath();
    const QFileInfo file(path);
    if (!file.exists()) {
        Say(err, QStringLiteral("there is no database at %1: set ZC4160_DB to the file the station "
                                "records into")
                     .arg(path));
        return 1;
    }
    if (!file.isFile()) {
        Say(err, QStringLiteral("%1 is not a station database (not a file): set ZC4160_DB to the file "
                                "the station records into")
                     .arg(path));
        return 1;
    }

    // The spool is opened before the database, so a temporary folder that cannot be written ends
    // the export before any read.
    Spool spool;
    if (!spool.Open()) {
        Say(err, QStringLiteral("cannot make a temporary file in %1 (%2): set TMPDIR to a folder "
                                "with room that you may write")
                     .arg(QDir::tempPath(), QString::fromLocal8Bit(std::strerror(spool.Error()))));
        return 1;
    }
    RowReader reader{*request, spool, ReadFault::None, {}};
    bool read = false;
    QString openFault;
    {
        QSqlDatabase d = db::OpenReadOnlyConnection(kConnection, path);
        if (d.isOpen())
            read = db::ReadConsistent(kConnection, [&](QSqlDatabase& c) { return reader.Read(c); });
        else
            openFault = d.lastError().databaseText();
        // A failed open, or a read that failed without saying why, is recorded as SQLITE_CANTOPEN,
        // which Fail counts as Unreadable.
        if (!read && reader.fault == ReadFault::None)
            reader.Fail(SQLITE_CANTOPEN, openFault.isEmpty() ? d.lastError().databaseText() : openFault);
        d.close();
    }
    QSqlDatabase::removeDatabase(kConnection);

    if (!read) {
        switch (reader.fault) {
        case ReadFault::NotStation:
            Say(err, QStringLiteral("%1 is not a station database (%2): set ZC4160_DB to the file the "
                                    "station records into")
                         .arg(path, reader.reason));
            break;
        case ReadFault::Spool:
            Say(err, QStringLiteral("cannot keep the rows in a temporary file in %1 (%2): set TMPDIR to "
                                    "a folder with room")
                         .arg(QDir::tempPath(), reader.reason));
            break;
        default:
            Say(err, QStringLiteral("cannot read %1 (%2): check that you may read the file and its "
                                    "folder, then try again")
                         .arg(path, reader.reason));
        }
        return 1;
    }
    // The output is written only once the database connection is closed and removed.
    if (!spool.CopyTo(out)) {
        // A reader that has gone away comes back as EPIPE only where SIGPIPE is ignored, as Run
        // arranges.
        if (errno == EPIPE)
            return kPipeGone;
        Say(err, QStringLiteral("cannot write the rows (%1): check where the output goes")
                     .arg(QString::fromLocal8Bit(std::strerror(errno))));
        return 1;
    }
    return 0;
}

int Run(int argc, char** argv)
{
    // A reader of the output that goes away ends the export through EPIPE,
    // quietly, not through the signal.
    std::signal(SIGPIPE, SIG_IGN);
    // The arguments after the program's name, decoded from the local 8-bit encoding.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // A QCoreApplication is made only where none exists, and it is shown only the program's name,
    // so Qt parses none of the export's options; it lives until Run returns.
    std::optional<QCoreApplication> app;
    int appArgc = 1;
    if (!QCoreApplication::instance())
        app.emplace(appArgc, argv);
    return Export(args, STDOUT_FILENO, STDERR_FILENO);
}

} // namespace ringexport
