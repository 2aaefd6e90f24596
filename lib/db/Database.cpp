/*
 * Wraps an SQLite connection, its prepared statements and its transactions. Database::prepare
 * hands out Statements backed by shared Entry records: the first preparation of a given SQL text
 * is cached under that text and reused whenever no other Statement holds it, while a second
 * simultaneous use of the same text gets a private, uncached entry that is finalized on release. A
 * Statement records any failed bind or step in a sticky failed flag; after that its calls do
 * nothing and its readers return empty values until reset or release. Transaction begins an
 * immediate transaction and rolls back on destruction unless finished, and rollbackKeepingError
 * saves the failing error so lastError and lastFailureCode still report it after the ROLLBACK
 * itself succeeds. close finalizes every cached and still-owned private statement before closing
 * the connection.
 */
#include "db/Database.h"

#include "db/SearchFunctions.h"
#include "db/SearchNormalization.h"

#include <sqlite3.h>

#include <limits>

namespace vela::db
{

namespace
{
using ScalarFunction = std::function<std::string (std::string_view)>;

// Bridges SQLite's call to the std::function stored as user data by createScalarFunction; a NULL
// argument yields a NULL result instead of calling the function.
void scalarTrampoline (sqlite3_context* context, int argumentCount, sqlite3_value** arguments)
{
    auto* function = static_cast<ScalarFunction*> (sqlite3_user_data (context));
    const auto* text = argumentCount == 1 ? sqlite3_value_text (arguments[0]) : nullptr;

    if (function == nullptr || text == nullptr)
    {
        sqlite3_result_null (context);
        return;
    }

    // Read after sqlite3_value_text, so this is the byte length of the UTF-8 text; the view is
    // bounded by it, not by a terminating NUL.
    const auto length = static_cast<std::size_t> (sqlite3_value_bytes (arguments[0]));
    const auto result = (*function) (std::string_view (reinterpret_cast<const char*> (text), length));

    // sqlite3_result_text takes an int length, so a longer result is reported as too big instead
    // of being truncated; SQLITE_TRANSIENT makes SQLite copy the local string before it is
    // destroyed.
    if (result.size() > static_cast<std::size_t> (std::numeric_limits<int>::max()))
        sqlite3_result_error_toobig (context);
    else
        sqlite3_result_text (context, result.data(), static_cast<int> (result.size()), SQLITE_TRANSIENT);
}

// The destructor handed to sqlite3_create_function_v2, pairing with the new in
// createScalarFunction.
void destroyScalarFunction (void* function)
{
    delete static_cast<ScalarFunction*> (function);
}

} // namespace

//==============================================================================
Statement::Statement (std::shared_ptr<Entry> preparedEntry) : entry (std::move (preparedEntry)) {}

Statement::Statement (Statement&& other) noexcept : entry (std::move (other.entry)), failed (other.failed)
{
    // Leaves the source without an entry, so its destructor's release does nothing to the
    // statement now held here.
    other.failed = false;
}

Statement& Statement::operator= (Statement&& other) noexcept
{
    if (this != &other)
    {
        // Frees the currently held entry first, so a cached statement is marked unused, or a
        // private one finalized, before it is overwritten.
        release();
        entry = std::move (other.entry);
        failed = other.failed;
        other.failed = false;
    }

    return *this;
}

Statement::~Statement()
{
    release();
}

sqlite3_stmt* Statement::handle() const
{
    return entry != nullptr ? entry->stmt : nullptr;
}

bool Statement::valid() const
{
    return handle() != nullptr && ! failed;
}

void Statement::checkBind (int resultCode)
{
    // Any non-OK code makes the failure sticky: later binds, step and execute are skipped until
    // reset or release.
    if (resultCode != SQLITE_OK)
        failed = true;
}

Statement& Statement::bind (int index, std::int64_t value)
{
    if (valid())
        checkBind (sqlite3_bind_int64 (handle(), index, value));

    return *this;
}

Statement& Statement::bind (int index, double value)
{
    if (valid())
        checkBind (sqlite3_bind_double (handle(), index, value));

    return *this;
}

Statement& Statement::bind (int index, std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view need not outlive the call; blobs
    // below are bound the same way.
    if (valid())
        checkBind (sqlite3_bind_text64 (handle(), index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));

    return *this;
}

Statement& Statement::bind (int index, ByteSpan bytes)
{
    if (valid())
        checkBind (sqlite3_bind_blob64 (handle(), index, bytes.data(), bytes.size(), SQLITE_TRANSIENT));

    return *this;
}

Statement& Statement::bindPointer (int index, void* pointer, const char* type)
{
    // The null destructor means SQLite never frees the pointer; the caller keeps it alive while it
    // is bound.
    if (valid())
        checkBind (sqlite3_bind_pointer (handle(), index, pointer, type, nullptr));

    return *this;
}

Statement& Statement::bindNull (int index)
{
    if (valid())
        checkBind (sqlite3_bind_null (handle(), index));

    return *this;
}

// True once per result row; SQLITE_DONE ends without failure, and any other code marks the
// statement failed, so after false callers tell the end of rows from an error with valid().
bool Statement::step()
{
    if (! valid())
        return false;

    const auto result = sqlite3_step (handle());

    if (result == SQLITE_ROW)
        return true;

    if (result != SQLITE_DONE)
        failed = true;

    return false;
}

// Steps to completion, discarding rows; true only when SQLite reports SQLITE_DONE.
bool Statement::execute()
{
    if (! valid())
        return false;

    int result = SQLITE_ROW;

    while (result == SQLITE_ROW)
        result = sqlite3_step (handle());

    if (result == SQLITE_DONE)
        return true;

    failed = true;
    return false;
}

int Statement::columnCount() const
{
    return valid() ? sqlite3_column_count (handle()) : 0;
}

bool Statement::isNull (int column) const
{
    // An invalid statement reports every column as null.
    return ! valid() || sqlite3_column_type (handle(), column) == SQLITE_NULL;
}

std::int64_t Statement::int64 (int column) const
{
    return valid() ? sqlite3_column_int64 (handle(), column) : 0;
}

double Statement::dbl (int column) const
{
    return valid() ? sqlite3_column_double (handle(), column) : 0.0;
}

std::string_view Statement::textView (int column) const
{
    if (! valid())
        return {};

    const auto* text = sqlite3_column_text (handle(), column);

    if (text == nullptr)
        return {};

    // The view points into SQLite's own buffer and is valid only until the next step, reset or
    // release.
    return { reinterpret_cast<const char*> (text), static_cast<std::size_t> (sqlite3_column_bytes (handle(), column)) };
}

std::string Statement::text (int column) const
{
    return std::string (textView (column));
}

std::vector<unsigned char> Statement::blob (int column) const
{
    if (! valid() || sqlite3_column_type (handle(), column) == SQLITE_NULL)
        return {};

    const auto* bytes = static_cast<const unsigned char*> (sqlite3_column_blob (handle(), column));
    const auto size = sqlite3_column_bytes (handle(), column);

    // A zero-length blob and a null column both give an empty vector.
    if (bytes == nullptr || size <= 0)
        return {};

    return { bytes, bytes + size };
}

// Rewinds and clears bindings but keeps the entry, so the same statement can be bound and run
// again; it also clears a sticky failure.
void Statement::reset()
{
    if (auto* stmt = handle())
    {
        sqlite3_reset (stmt);
        sqlite3_clear_bindings (stmt);
    }

    failed = false;
}

void Statement::release()
{
    if (entry == nullptr)
        return;

    // A cached entry keeps its compiled statement, rewound and unbound, for the next prepare of
    // the same SQL and is only marked unused; a private entry is finalized.
    if (entry->stmt != nullptr)
    {
        sqlite3_reset (entry->stmt);
        sqlite3_clear_bindings (entry->stmt);

        if (! entry->cached)
        {
            sqlite3_finalize (entry->stmt);
            entry->stmt = nullptr;
        }
    }

    entry->inUse = false;
    entry.reset();
    failed = false;
}

//==============================================================================
Database::Database (Database&& other) noexcept
    : connection (other.connection),
      cache (std::move (other.cache)),
      privateEntries (std::move (other.privateEntries))
{
    // Emptying the source keeps its destructor's close from finalizing statements or closing the
    // connection now owned here.
    other.connection = nullptr;
    other.cache.clear();
    other.privateEntries.clear();
}

Database& Database::operator= (Database&& other) noexcept
{
    if (this != &other)
    {
        close();
        connection = other.connection;
        cache = std::move (other.cache);
        privateEntries = std::move (other.privateEntries);
        other.connection = nullptr;
        other.cache.clear();
        other.privateEntries.clear();
    }

    return *this;
}

Database::~Database()
{
    close();
}

bool Database::open (const std::string& path, const DatabaseOptions& options)
{
    // Read-only opens without CREATE, so a missing file fails instead of being created.
    return openInternal (path, options.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, options);
}

bool Database::openMemory (const DatabaseOptions& options)
{
    return openInternal (":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY, options);
}

bool Database::openInternal (const std::string& path, int flags, const DatabaseOptions& options)
{
    close();
    openError.clear();
    openErrorCode = 0;

    if (const auto result = sqlite3_open_v2 (path.c_str(), &connection, flags, nullptr); result != SQLITE_OK)
    {
        // Only the primary result code is kept, so extended codes compare equal to SQLITE_BUSY and
        // the others. A handle returned with a failure still has to be closed.
        openErrorCode = result & 0xFF;
        openError = connection != nullptr ? sqlite3_errmsg (connection) : sqlite3_errstr (result);

        if (connection != nullptr)
        {
            sqlite3_close_v2 (connection);
            connection = nullptr;
        }

        return false;
    }

    sqlite3_busy_timeout (connection, options.busyTimeoutMs);

    if (options.walJournal && ! options.readOnly)
        exec ("PRAGMA journal_mode=WAL");

    if (options.foreignKeys)
        exec ("PRAGMA foreign_keys=ON");

    exec ("PRAGMA synchronous=NORMAL");

    // If the search functions cannot be registered the connection is closed, leaving the object
    // unopened.
    if (! registerSearchFunctions (connection))
    {
        close();
        return false;
    }

    return true;
}

void Database::close()
{
    // Statements still holding a finalized entry see a null stmt, so handle() gives null and they
    // turn invalid instead of using a finalized handle.
    for (auto& [sql, entry] : cache)
    {
        sqlite3_finalize (entry->stmt);
        entry->stmt = nullptr;
    }

    cache.clear();

    // Private entries are held weakly; expired ones were already finalized by release, so only
    // those a Statement still owns are finalized here.
    for (const auto& weakEntry : privateEntries)
    {
        if (const auto entry = weakEntry.lock())
        {
            sqlite3_finalize (entry->stmt);
            entry->stmt = nullptr;
        }
    }

    privateEntries.clear();

    if (connection != nullptr)
    {
        sqlite3_close_v2 (connection);
        connection = nullptr;
    }
}

bool Database::exec (std::string_view sql)
{
    if (connection == nullptr)
        return false;

    const std::string text (sql);
    return sqlite3_exec (connection, text.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

Statement Database::prepare (std::string_view sql)
{
    if (connection == nullptr)
        return {};

    // The key is the exact SQL text, so texts differing only in spacing get separate entries.
    std::string key (sql);
    const auto found = cache.find (key);

    // Example: while a Statement from prepare("SELECT 1") is alive, a second prepare("SELECT 1")
    // finds the cached entry in use and prepares a private one, finalized when that Statement is
    // released.
    if (found != cache.end() && found->second->stmt != nullptr && ! found->second->inUse)
    {
        found->second->inUse = true;
        return Statement (found->second);
    }

    // sqlite3_prepare_v2 takes the length as an int.
    if (sql.size() > static_cast<std::size_t> (std::numeric_limits<int>::max()))
        return {};

    sqlite3_stmt* stmt = nullptr;

    if (sqlite3_prepare_v2 (connection, sql.data(), static_cast<int> (sql.size()), &stmt, nullptr) != SQLITE_OK
        || stmt == nullptr)
    {
        sqlite3_finalize (stmt);
        return {};
    }

    auto entry = std::make_shared<Statement::Entry>();
    entry->stmt = stmt;
    entry->inUse = true;

    if (found == cache.end())
    {
        entry->cached = true;
        cache.emplace (std::move (key), entry);
    }
    else
    {
        // Expired weak entries are pruned before adding, so the list does not grow with every
        // private prepare.
        privateEntries.erase (std::remove_if (privateEntries.begin(), privateEntries.end(),
                                              [] (const auto& weakEntry) { return weakEntry.expired(); }),
                              privateEntries.end());
        privateEntries.push_back (entry);
    }

    return Statement (std::move (entry));
}

std::int64_t Database::dataVersion()
{
    auto statement = prepare ("PRAGMA data_version");
    return statement.step() ? statement.int64 (0) : -1;
}

void Database::setBusyTimeout (std::int32_t milliseconds)
{
    if (connection != nullptr)
        sqlite3_busy_timeout (connection, milliseconds);
}

std::string Database::lastError() const
{
    if (connection == nullptr)
        return openError.empty() ? "database not open" : openError;

    // ROLLBACK succeeding resets the connection's error to OK, so the message saved by
    // rollbackKeepingError is reported instead.
    if (sqlite3_errcode (connection) == SQLITE_OK && ! errorBeforeRollback.empty())
        return errorBeforeRollback;

    return sqlite3_errmsg (connection);
}

int Database::lastFailureCode() const
{
    if (connection == nullptr)
        return openErrorCode;

    const auto code = sqlite3_errcode (connection) & 0xFF;
    return code == SQLITE_OK && ! errorBeforeRollback.empty() ? errorCodeBeforeRollback : code;
}

bool Database::lastFailureWasBusy() const
{
    const auto code = lastFailureCode();
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

bool Database::lastFailureWasCorruption() const
{
    const auto code = lastFailureCode();
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

// Saves the failing message and code before ROLLBACK overwrites them.
bool Database::rollbackKeepingError()
{
    if (connection != nullptr && sqlite3_errcode (connection) != SQLITE_OK)
    {
        errorBeforeRollback = sqlite3_errmsg (connection);
        errorCodeBeforeRollback = sqlite3_errcode (connection) & 0xFF;
    }

    return exec ("ROLLBACK");
}

int Database::changes() const
{
    return connection == nullptr ? 0 : sqlite3_changes (connection);
}

std::int64_t Database::totalChanges() const
{
    return connection == nullptr ? 0 : sqlite3_total_changes64 (connection);
}

bool Database::inTransaction() const
{
    return connection != nullptr && sqlite3_get_autocommit (connection) == 0;
}

bool Database::createScalarFunction (const std::string& name, std::function<std::string (std::string_view)> function,
                                     bool deterministic)
{
    if (connection == nullptr)
        return false;

    // SQLite owns the function from here on and destroys it, also when registration fails.
    auto* owned = new ScalarFunction (std::move (function));
    // SQLITE_DETERMINISTIC tells SQLite the result depends only on the argument.
    const int encoding = SQLITE_UTF8 | (deterministic ? SQLITE_DETERMINISTIC : 0);

    // Registered with exactly one argument; on failure SQLite still calls destroyScalarFunction,
    // so the allocation does not leak.
    return sqlite3_create_function_v2 (connection, name.c_str(), 1, encoding, owned, scalarTrampoline, nullptr, nullptr,
                                       destroyScalarFunction)
           == SQLITE_OK;
}

//==============================================================================
Transaction::Transaction (Database& database) : db (database), hasBegun (database.exec ("BEGIN IMMEDIATE"))
{
    // Clears an error saved by an earlier rollback, so this transaction's failures are not masked
    // by a stale message. BEGIN IMMEDIATE takes the write lock at once, so a busy database fails
    // here rather than midway.
    if (hasBegun)
        db.errorBeforeRollback.clear();
}

Transaction::~Transaction()
{
    if (hasBegun && ! finished)
        rollback();
}

bool Transaction::commit()
{
    if (! hasBegun || finished)
        return false;

    // Marked finished before COMMIT, so a failed commit is rolled back once here and the
    // destructor does not roll back again.
    finished = true;

    if (db.exec ("COMMIT"))
        return true;

    db.rollbackKeepingError();
    return false;
}

bool Transaction::rollback()
{
    if (! hasBegun || finished)
        return false;

    finished = true;
    return db.rollbackKeepingError();
}

//==============================================================================
bool registerNormFunction (Database& database)
{
    // Exposes normalizeForSearch to SQL as vela_norm, marked deterministic.
    return database.createScalarFunction (
        "vela_norm", [] (std::string_view text) { return normalizeForSearch (text); }, true);
}

} // namespace vela::db
