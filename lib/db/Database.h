#pragma once

#include "db/ByteSpan.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace vela::db
{

/** How a Database connection is opened. */
struct DatabaseOptions
{
    bool readOnly = false;
    std::int32_t busyTimeoutMs = 5000; ///< how long a locked database is waited for
    bool walJournal = true;            ///< switch the journal to write-ahead logging
    bool foreignKeys = true;           ///< enforce foreign keys
};

/** A prepared statement lent out by Database::prepare. Move-only. Invalid statements (failed
    prepare, failed bind, closed database) make every call a harmless no-op returning a neutral
    value. Indexes follow SQLite: parameters from 1, columns from 0. Not thread-safe; valid only
    while its Database is open. */
class Statement
{
public:
    /** One prepared statement, shared between the cache and at most one Statement at a time. */
    struct Entry
    {
        sqlite3_stmt* stmt = nullptr; ///< null once the connection is closed
        bool cached = false;          ///< this entry is the one stored in the cache
        bool inUse = false;           ///< a Statement holds it
    };

    Statement() = default;
    explicit Statement (std::shared_ptr<Entry> preparedEntry);
    Statement (Statement&& other) noexcept;
    Statement& operator= (Statement&& other) noexcept;
    Statement (const Statement&) = delete;
    Statement& operator= (const Statement&) = delete;
    ~Statement();

    /** True when prepared, not yet closed and no bind or step has failed. */
    bool valid() const;

    Statement& bind (int index, std::int64_t value);
    Statement& bind (int index, double value);
    /** Binds a copy of the text, so temporaries may be passed. */
    Statement& bind (int index, std::string_view text);
    /** Binds a copy of the bytes as a blob. */
    Statement& bind (int index, ByteSpan bytes);
    /** Binds a pointer that only SQL functions asking for @p type (a string that outlives the
        statement) can read; to SQL it is NULL. The caller keeps the object alive while stepping. */
    Statement& bindPointer (int index, void* pointer, const char* type);
    Statement& bindNull (int index);

    /** Advances to the next row; false when done or on failure (which also invalidates). */
    bool step();
    /** Runs the statement to its end; true when it completed. */
    bool execute();

    int columnCount() const;
    bool isNull (int column) const;
    std::int64_t int64 (int column) const;
    double dbl (int column) const;
    /** A view of the column's UTF-8 text, valid until the next step or reset. */
    std::string_view textView (int column) const;
    std::string text (int column) const;
    std::vector<unsigned char> blob (int column) const;

    /** Rewinds the statement, clears its bindings and its failure flag. */
    void reset();
    /** Gives the statement back to its database's cache (or finalizes a private one). */
    void release();

private:
    sqlite3_stmt* handle() const;
    void checkBind (int resultCode);

    std::shared_ptr<Entry> entry;
    bool failed = false;
};

/** One SQLite connection with a statement cache keyed by SQL text. Move-only, not thread-safe:
    its owner serialises every call. Failures are reported by return values; the text of the last
    SQLite error is lastError(). */
class Database
{
public:
    Database() = default;
    Database (Database&& other) noexcept;
    Database& operator= (Database&& other) noexcept;
    Database (const Database&) = delete;
    Database& operator= (const Database&) = delete;
    ~Database();

    /** Opens (and, unless read-only, creates) the database file, then applies the options.
        Every connection has the search's SQL function vela_search_key (see SearchFunctions.h). */
    bool open (const std::string& path, const DatabaseOptions& options);
    /** Opens a private in-memory database. */
    bool openMemory (const DatabaseOptions& options);
    /** Finalizes every cached statement (statements still held become invalid) and closes. */
    void close();
    bool isOpen() const { return connection != nullptr; }

    /** Runs SQL text that may hold several statements; true when all succeeded. */
    bool exec (std::string_view sql);

    /** A statement for this exact SQL text, from the cache when it is free; invalid on failure. */
    Statement prepare (std::string_view sql);

    /** "PRAGMA data_version": changes whenever another connection commits; -1 on failure. */
    std::int64_t dataVersion();

    /** Changes how long a locked database is waited for from now on. */
    void setBusyTimeout (std::int32_t milliseconds);

    /** When closed, the reason the last open failed ("database not open" when there is none);
        else SQLite's message for the last failure (kept across the rollback that a failed
        transaction ends with). */
    std::string lastError() const;
    /** True when the last failure (as lastError) was another connection holding a lock. */
    bool lastFailureWasBusy() const;
    /** True when the last failure (as lastError) was a file that is not a database or a damaged
        one. */
    bool lastFailureWasCorruption() const;
    /** Rows changed by the last statement. */
    int changes() const;
    /** Rows changed through this connection since it opened (rolled-back changes included). */
    std::int64_t totalChanges() const;
    /** True while a transaction is open on this connection. */
    bool inTransaction() const;

    /** Registers a one-argument SQL function over UTF-8 text (NULL in, NULL out). */
    bool createScalarFunction (const std::string& name, std::function<std::string (std::string_view)> function,
                               bool deterministic);

    /** Number of SQL texts held in the statement cache. */
    std::size_t cachedStatementCount() const { return cache.size(); }

private:
    friend class Transaction;

    bool openInternal (const std::string& path, int flags, const DatabaseOptions& options);
    // Rolls back, keeping the message of the failure that caused the rollback for lastError().
    bool rollbackKeepingError();
    // SQLite's primary result code of the last failure, as lastError describes it.
    int lastFailureCode() const;

    sqlite3* connection = nullptr;
    std::unordered_map<std::string, std::shared_ptr<Statement::Entry>> cache;
    // Statements prepared beside a busy cache entry; finalized here if still held at close.
    std::vector<std::weak_ptr<Statement::Entry>> privateEntries;
    std::string errorBeforeRollback;
    int errorCodeBeforeRollback = 0;
    std::string openError;
    int openErrorCode = 0;
};

/** An immediate-mode transaction that rolls back unless committed. Not copyable. */
class Transaction
{
public:
    /** Runs "BEGIN IMMEDIATE", which waits up to the busy timeout for other writers. */
    explicit Transaction (Database& database);
    Transaction (const Transaction&) = delete;
    Transaction& operator= (const Transaction&) = delete;
    ~Transaction();

    /** True when the transaction started. */
    bool begun() const { return hasBegun; }

    /** Commits; when that fails, rolls back. False when not begun or already finished. */
    bool commit();
    /** Rolls back. False when not begun or already finished. */
    bool rollback();

private:
    Database& db;
    bool hasBegun = false;
    bool finished = false;
};

/** Registers the SQL function "vela_norm" (normalizeForSearch) on an open database. */
bool registerNormFunction (Database& database);

} // namespace vela::db
