/*
 * Tests the database wrapper on in-memory and file databases: a statement cache that lends a
 * prepared statement to one holder at a time, statements that fail to prepare or bind, binding and
 * reading each value type, the vela_norm function and scalar registration, transactions, and two
 * connections sharing one file. Each test opens its own databases, so none depends on another's
 * state.
 */
#include "db/Database.h"

#include "TempDir.h"

#include <gtest/gtest.h>

using namespace vela::db;

namespace
{
// A failed open is only recorded as a test failure; the database is still returned, so later steps
// fail on their own.
Database openedMemory()
{
    Database db;
    EXPECT_TRUE (db.openMemory ({}));
    return db;
}
} // namespace

TEST (Database, StatementCacheLendsEachTextOnceAndPreparesPrivateCopiesBeside)
{
    auto db = openedMemory();
    ASSERT_TRUE (db.exec ("CREATE TABLE t (v INTEGER); INSERT INTO t VALUES (1), (2), (3);"));

    const std::string sql = "SELECT v FROM t WHERE v >= ? ORDER BY v";
    {
        auto first = db.prepare (sql);
        // Asked for while the first still holds the same text, so this statement must be separate
        // from the cached one.
        auto second = db.prepare (sql);
        first.bind (1, std::int64_t { 2 });
        second.bind (1, std::int64_t { 3 });

        // The two statements step independently: first gives 2 then 3, second gives 3 then ends,
        // so they share no cursor.
        ASSERT_TRUE (first.step());
        ASSERT_TRUE (second.step());
        EXPECT_EQ (first.int64 (0), 2);
        EXPECT_EQ (second.int64 (0), 3);
        ASSERT_TRUE (first.step());
        EXPECT_EQ (first.int64 (0), 3);
        EXPECT_FALSE (second.step());
    }
    // Both statements have gone out of scope, yet only one is kept for the text.
    EXPECT_EQ (db.cachedStatementCount(), 1u);

    // A released statement comes back with its bindings cleared: v >= NULL matches nothing.
    auto again = db.prepare (sql);
    EXPECT_TRUE (again.valid());
    EXPECT_FALSE (again.step());
    EXPECT_EQ (db.cachedStatementCount(), 1u);
}

TEST (Database, InvalidStatementsAreHarmless)
{
    auto db = openedMemory();

    auto broken = db.prepare ("SELEKT nonsense");
    EXPECT_FALSE (broken.valid());
    EXPECT_FALSE (broken.bind (1, std::int64_t { 1 }).step());
    EXPECT_EQ (broken.columnCount(), 0);
    EXPECT_TRUE (broken.isNull (0));
    EXPECT_EQ (broken.text (0), "");
    EXPECT_NE (db.lastError().find ("syntax error"), std::string::npos);

    auto outOfRange = db.prepare ("SELECT ?");
    // Index 5 is beyond the single placeholder, which makes the statement invalid until reset;
    // after reset it steps again and yields one row.
    outOfRange.bind (5, std::string_view ("x"));
    EXPECT_FALSE (outOfRange.valid());
    EXPECT_FALSE (outOfRange.step());
    outOfRange.reset();
    ASSERT_TRUE (outOfRange.valid());
    ASSERT_TRUE (outOfRange.step());

    auto held = db.prepare ("SELECT 1");
    auto heldBeside = db.prepare ("SELECT 1");
    // Closing invalidates statements still held, the cached one and the one beside it alike, and
    // any later prepare fails.
    db.close();
    EXPECT_FALSE (held.valid());
    EXPECT_FALSE (held.step());
    EXPECT_FALSE (heldBeside.valid());
    EXPECT_EQ (db.dataVersion(), -1);
    EXPECT_EQ (db.lastError(), "database not open");
    EXPECT_FALSE (db.prepare ("SELECT 1").valid());
}

TEST (Database, BindsAndReadsEveryType)
{
    auto db = openedMemory();
    const std::vector<unsigned char> bytes { 0, 1, 255 };
    auto statement = db.prepare ("SELECT ?, ?, ?, ?, ?");
    statement.bind (1, std::int64_t { -7 })
        .bind (2, 2.5)
        .bind (3, std::string_view ("t\xC3\xA9xt"))
        .bind (4, ByteSpan (bytes))
        .bindNull (5);

    ASSERT_TRUE (statement.step());
    EXPECT_EQ (statement.columnCount(), 5);
    EXPECT_EQ (statement.int64 (0), -7);
    EXPECT_DOUBLE_EQ (statement.dbl (1), 2.5);
    EXPECT_EQ (statement.textView (2), "t\xC3\xA9xt");
    EXPECT_EQ (statement.blob (3), bytes);
    EXPECT_TRUE (statement.isNull (4));
    // A NULL column reads as an empty blob.
    EXPECT_TRUE (statement.blob (4).empty());
}

TEST (Database, NormFunctionAndScalarRegistration)
{
    auto db = openedMemory();
    ASSERT_TRUE (registerNormFunction (db));

    auto statement = db.prepare ("SELECT vela_norm('Big-Fuzz 2'), vela_norm(NULL)");
    ASSERT_TRUE (statement.step());
    EXPECT_EQ (statement.text (0), "bigfuzz2");
    EXPECT_TRUE (statement.isNull (1));

    // A failed registration releases the callable exactly once.
    auto token = std::make_shared<int> (0);
    EXPECT_FALSE (db.createScalarFunction (
        std::string (300, 'f'), [token] (std::string_view) { return std::string(); }, true));
    // A use count of 1 means no copy of the lambda, and so of token, outlives the failed call.
    EXPECT_EQ (token.use_count(), 1);

    Database closed;
    EXPECT_FALSE (registerNormFunction (closed));
}

TEST (Database, TransactionsCommitOnceAndRollBackByDefault)
{
    auto db = openedMemory();
    ASSERT_TRUE (db.exec ("CREATE TABLE t (v INTEGER)"));

    {
        Transaction transaction (db);
        ASSERT_TRUE (transaction.begun());
        EXPECT_TRUE (db.inTransaction());
        ASSERT_TRUE (db.exec ("INSERT INTO t VALUES (1)"));
        EXPECT_EQ (db.changes(), 1);
        EXPECT_TRUE (transaction.commit());
        // Once committed, the transaction can neither commit nor roll back again, so both calls
        // return false.
        EXPECT_FALSE (transaction.commit());
        EXPECT_FALSE (transaction.rollback());
    }
    {
        // Never committed, so leaving the scope rolls it back and the count below stays 1, not 2.
        Transaction transaction (db);
        ASSERT_TRUE (db.exec ("INSERT INTO t VALUES (2)"));
    }
    EXPECT_FALSE (db.inTransaction());

    auto count = db.prepare ("SELECT COUNT(*) FROM t");
    ASSERT_TRUE (count.step());
    EXPECT_EQ (count.int64 (0), 1);
}

TEST (Database, SecondConnectionWaitsThenGivesUpAndSeesCommits)
{
    const test::TempDir dir;
    const auto path = dir.path ("shared.db");

    Database writer, other;
    ASSERT_TRUE (writer.open (path, {}));
    ASSERT_TRUE (other.open (path, { false, 50, true, true }));
    ASSERT_TRUE (writer.exec ("CREATE TABLE t (v INTEGER)"));

    const auto versionBefore = other.dataVersion();
    ASSERT_TRUE (writer.exec ("INSERT INTO t VALUES (1)"));
    // The version other reports changes when a different connection commits.
    EXPECT_NE (other.dataVersion(), versionBefore);

    Transaction holding (writer);
    ASSERT_TRUE (holding.begun());
    {
        Transaction blocked (other);
        // Begin fails while writer's transaction is open, and a transaction that never began
        // cannot commit or roll back.
        EXPECT_FALSE (blocked.begun());
        EXPECT_FALSE (other.inTransaction());
        EXPECT_FALSE (blocked.commit());
        EXPECT_FALSE (blocked.rollback());
    }
    EXPECT_TRUE (holding.commit());

    auto mode = other.prepare ("PRAGMA journal_mode");
    ASSERT_TRUE (mode.step());
    EXPECT_EQ (mode.text (0), "wal");

    Database missing;
    EXPECT_FALSE (missing.open (dir.path ("no/such/folder.db"), {}));
    EXPECT_EQ (missing.lastError(), "unable to open database file");
    missing.close();
    // Closing a database that never opened keeps the error from the failed open.
    EXPECT_EQ (missing.lastError(), "unable to open database file");

    // The moved-to database takes over the open connection, and writer is left closed.
    Database moved (std::move (writer));
    EXPECT_TRUE (moved.isOpen());
    EXPECT_FALSE (writer.isOpen()); // NOLINT: checking the moved-from state on purpose
}
