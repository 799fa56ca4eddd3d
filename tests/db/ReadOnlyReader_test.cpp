// A reader that may only read: nothing beside the file, and every read one
// state of the file while a writer starts, stores, folds and ends beside it.

#include "db/TempDatabase.h"
#include "platform/db/ReadOnlyReader.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

const QString kReader = QStringLiteral("test-read-only");
const QString kWriter = QStringLiteral("test-read-only-writer");

QStringList Beside(const TempDatabase& t)
{
    return QDir(QFileInfo(t.path()).absolutePath()).entryList(QDir::Files | QDir::Hidden);
}

// The short ring's rows and the head as one read sees them.
struct Seen {
    int rows = -1;
    int head = -1;
};

Seen Query(QSqlDatabase& d)
{
    Seen s;
    QSqlQuery q(d);
    if (q.exec(QStringLiteral("select count(*) from pv_data")) && q.next())
        s.rows = q.value(0).toInt();
    q.finish();
    if (q.exec(QStringLiteral("select ShortHead from sl_void")) && q.next())
        s.head = q.value(0).toInt();
    return s;
}

// A writer of its own: n more rows and the head naming the last, in one
// transaction, folded into the file; closed again unless told to stay, so
// that its journals go with it.
void Write(const QString& path, int n, bool stay = false)
{
    QSqlDatabase w = QSqlDatabase::contains(kWriter) ? QSqlDatabase::database(kWriter, false)
                                                     : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kWriter);
    if (!w.isOpen()) {
        w.setDatabaseName(path);
        ASSERT_TRUE(w.open());
    }
    QSqlQuery q(w);
    ASSERT_TRUE(q.exec(QStringLiteral("BEGIN")));
    ASSERT_TRUE(q.exec(QStringLiteral("select coalesce(max(w_id), 0) from pv_data")) && q.next());
    const int from = q.value(0).toInt();
    q.finish();
    for (int id = from + 1; id <= from + n; ++id)
        ASSERT_TRUE(q.exec(QStringLiteral("insert into pv_data (w_id, w_date, w_time) values (%1, 46000, %2)")
                               .arg(id)
                               .arg(id / 86400.0)))
            << q.lastError().text().toStdString();
    ASSERT_TRUE(q.exec(QStringLiteral("update sl_void set ShortHead = %1, ShortHeadCopy = %1").arg(from + n)))
        << q.lastError().text().toStdString();
    ASSERT_TRUE(q.exec(QStringLiteral("COMMIT")));
    ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
    q.finish();
    if (!stay) {
        w.close();
        QSqlDatabase::removeDatabase(kWriter);
    }
}

class ReadOnlyReaderTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        db::CloseConnection(kReader);
        db::CloseConnection(kWriter);
    }
    TempDatabase t;
};

} // namespace

TEST_F(ReadOnlyReaderTest, NothingIsMadeBesideTheFileOrInPlaceOfAMissingOne)
{
    const QStringList before = Beside(t);
    QSqlDatabase d = db::OpenReadOnlyConnection(kReader, t.path());
    ASSERT_TRUE(d.isOpen());
    EXPECT_TRUE(db::ReadsWithoutJournals(d));
    Seen seen;
    EXPECT_TRUE(db::ReadConsistent(kReader, [&](QSqlDatabase& c) {
        seen = Query(c);
        return true;
    }));
    EXPECT_EQ(seen.rows, 0);
    EXPECT_EQ(Beside(t), before);
    // Writes are refused, and leave nothing either.
    EXPECT_FALSE(QSqlQuery(d).exec(QStringLiteral("update sl_void set ShortHead = 7")));
    db::CloseConnection(kReader);
    EXPECT_EQ(Beside(t), before);

    const QString missing = t.path() + QStringLiteral(".none");
    EXPECT_FALSE(db::OpenReadOnlyConnection(kReader, missing).isOpen());
    EXPECT_FALSE(db::ReadConsistent(kReader, [](QSqlDatabase&) { return true; }));
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_EQ(Beside(t), before);
}

// The connection without journals keeps pages it read: a file that a
// writer changed since is read from a fresh connection, and a writer that
// starts, folds and ends in the middle of a read makes the read run again
// on what the file holds after it.
TEST_F(ReadOnlyReaderTest, EveryReadIsOneStateOfTheFileWhateverAWriterDoesBesideIt)
{
    ASSERT_NO_FATAL_FAILURE(Write(t.path(), 1));
    ASSERT_TRUE(db::OpenReadOnlyConnection(kReader, t.path()).isOpen());
    Seen seen;
    const auto read = [&](QSqlDatabase& c) {
        seen = Query(c);
        return seen.rows >= 0 && seen.head >= 0;
    };
    ASSERT_TRUE(db::ReadConsistent(kReader, read));
    EXPECT_EQ(seen.rows, 1);

    // Changed between two reads: the rows of a few hundred pages more.
    ASSERT_NO_FATAL_FAILURE(Write(t.path(), 3000));
    ASSERT_FALSE(QFileInfo::exists(t.path() + QStringLiteral("-wal")));
    EXPECT_TRUE(db::ReadConsistent(kReader, read));
    EXPECT_EQ(seen.rows, 3001);
    EXPECT_EQ(seen.head, 3001);

    // Changed in the middle of a read, after its first query.
    int calls = 0;
    const bool ok = db::ReadConsistent(kReader, [&](QSqlDatabase& c) {
        ++calls;
        QSqlQuery q(c);
        seen = {};
        if (q.exec(QStringLiteral("select count(*) from pv_data")) && q.next())
            seen.rows = q.value(0).toInt();
        q.finish();
        if (calls == 1)
            Write(t.path(), 2000);
        if (q.exec(QStringLiteral("select ShortHead from sl_void")) && q.next())
            seen.head = q.value(0).toInt();
        return seen.rows >= 0 && seen.head >= 0;
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(seen.rows, 5001);
    EXPECT_EQ(seen.head, 5001);
    EXPECT_TRUE(db::ReadsWithoutJournals(QSqlDatabase::database(kReader, false)));

    // A writer that stays: its journals are there, and the reader goes
    // over to them at once, seeing its rows as it commits them.
    ASSERT_NO_FATAL_FAILURE(Write(t.path(), 5, true));
    EXPECT_TRUE(db::ReadConsistent(kReader, read));
    EXPECT_EQ(seen.rows, 5006);
    EXPECT_FALSE(db::ReadsWithoutJournals(QSqlDatabase::database(kReader, false)));
    ASSERT_NO_FATAL_FAILURE(Write(t.path(), 4, true));
    EXPECT_TRUE(db::ReadConsistent(kReader, read));
    EXPECT_EQ(seen.rows, 5010);
    EXPECT_EQ(seen.head, 5010);
}
