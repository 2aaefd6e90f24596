/*
 * Keeps the SQLite index of one product's presets: a `presets` table, its tags in `preset_tags`,
 * an FTS5 trigram table that triggers keep in step, a schema version recorded in the shared
 * `vela_meta` table, and a per-connection temp table of favourite paths. `initSchema` must run
 * before anything else. It creates the meta and temp tables, then keeps, resets or creates the
 * schema from the recorded version, and both reset and create re-check that version inside their
 * own transaction. `upsert` is the only writer of rows. It fills the `*_norm` columns the FTS
 * index reads and replaces the preset's tag rows. Lookups by path, counting, removal, stamps and
 * root pruning are limited to the store's product; lookups by id are not.
 */
#include "db/PresetStore.h"

#include "db/PathText.h"
#include "db/SearchNormalization.h"
#include "db/SqlText.h"
#include "text/Ascii.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <unordered_set>

namespace vela::db
{

namespace
{
// Key/value table shared with other users of the file; the primary key on `key` is the conflict
// target of `setMeta`.
constexpr std::string_view kMetaTableSql = "CREATE TABLE IF NOT EXISTS vela_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)";

// The `presets.` prefix lets `resetSchema`'s `LIKE 'presets.%'` delete this key, while the plain
// `product` key survives a reset.
constexpr std::string_view kSchemaVersionKey = "presets.schema_version";

// `path UNIQUE` is the conflict target of the upsert. `presets_fts` is an external-content table
// over `presets` keyed by `id`, so the triggers must feed it every change. A delete or update
// first removes the old entry with the old column values, then an update inserts the new ones.
constexpr std::string_view kCreateSchemaSql = R"sql(
CREATE TABLE presets (
    id INTEGER PRIMARY KEY,
    product TEXT NOT NULL,
    path TEXT NOT NULL UNIQUE,
    root TEXT NOT NULL,
    is_factory INTEGER NOT NULL DEFAULT 0 CHECK (is_factory IN (0, 1)),
    name TEXT NOT NULL,
    author TEXT NOT NULL DEFAULT '',
    plugin_version TEXT NOT NULL DEFAULT '',
    description TEXT NOT NULL DEFAULT '',
    mtime INTEGER NOT NULL DEFAULT 0,
    size_bytes INTEGER NOT NULL DEFAULT 0,
    name_norm TEXT NOT NULL DEFAULT '',
    author_norm TEXT NOT NULL DEFAULT '',
    tags_norm TEXT NOT NULL DEFAULT ''
);
CREATE INDEX idx_presets_root ON presets(root);
CREATE INDEX idx_presets_name ON presets(name COLLATE NOCASE);
CREATE INDEX idx_presets_name_norm ON presets(name_norm COLLATE NOCASE);
CREATE TABLE preset_tags (
    preset_id INTEGER NOT NULL REFERENCES presets(id) ON DELETE CASCADE,
    tag TEXT NOT NULL,
    PRIMARY KEY (preset_id, tag)
) WITHOUT ROWID;
CREATE INDEX idx_preset_tags_tag ON preset_tags(tag COLLATE NOCASE, preset_id);
CREATE VIRTUAL TABLE presets_fts USING fts5(
    name_norm, author_norm, tags_norm,
    content='presets', content_rowid='id', tokenize='trigram'
);
CREATE TRIGGER presets_ai AFTER INSERT ON presets BEGIN
    INSERT INTO presets_fts(rowid, name_norm, author_norm, tags_norm) VALUES (new.id, new.name_norm, new.author_norm, new.tags_norm);
END;
CREATE TRIGGER presets_ad AFTER DELETE ON presets BEGIN
    INSERT INTO presets_fts(presets_fts, rowid, name_norm, author_norm, tags_norm) VALUES ('delete', old.id, old.name_norm, old.author_norm, old.tags_norm);
END;
CREATE TRIGGER presets_au AFTER UPDATE ON presets BEGIN
    INSERT INTO presets_fts(presets_fts, rowid, name_norm, author_norm, tags_norm) VALUES ('delete', old.id, old.name_norm, old.author_norm, old.tags_norm);
    INSERT INTO presets_fts(rowid, name_norm, author_norm, tags_norm) VALUES (new.id, new.name_norm, new.author_norm, new.tags_norm);
END;
)sql";

// Triggers go before the tables they refer to, and the FTS table before `presets`. The meta delete
// only touches `presets.` keys.
constexpr std::string_view kResetSchemaSql = R"sql(
DROP TRIGGER IF EXISTS presets_ai;
DROP TRIGGER IF EXISTS presets_ad;
DROP TRIGGER IF EXISTS presets_au;
DROP TABLE IF EXISTS presets_fts;
DROP TABLE IF EXISTS preset_tags;
DROP TABLE IF EXISTS presets;
DELETE FROM vela_meta WHERE key LIKE 'presets.%';
)sql";

// Per connection, in memory (temp_store): the favourites' paths, filled by setFavouritePaths.
constexpr std::string_view kFavouritePathsSql =
    "CREATE TEMP TABLE IF NOT EXISTS favourite_paths (path TEXT PRIMARY KEY) WITHOUT ROWID";

// The update branch keeps the existing row and its id, so tag rows keyed by `preset_id` stay
// linked, and `presets_au` refreshes the FTS entry.
constexpr std::string_view kUpsertSql =
    "INSERT INTO presets (product, path, root, is_factory, name, author, plugin_version,"
    "                      description, mtime, size_bytes, name_norm, author_norm, tags_norm) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
    "ON CONFLICT(path) DO UPDATE SET"
    "   product = excluded.product, root = excluded.root, is_factory = excluded.is_factory,"
    "   name = excluded.name, author = excluded.author, plugin_version = excluded.plugin_version,"
    "   description = excluded.description, mtime = excluded.mtime, size_bytes = excluded.size_bytes,"
    "   name_norm = excluded.name_norm, author_norm = excluded.author_norm, tags_norm = excluded.tags_norm";

// Column order is the index order `readRow` reads, 0 to 10; tags are not among them.
constexpr std::string_view kColumns =
    "p.id, p.product, p.path, p.root, p.is_factory, p.name, p.author, p.plugin_version, p.description, p.mtime, p.size_bytes";

// Expects a statement selecting `kColumns` in that order; leaves `tags` empty for `loadTags` or
// `loadTagsOfAll` to fill.
PresetRow readRow (const Statement& statement)
{
    PresetRow row;
    row.id = statement.int64 (0);
    row.product = statement.text (1);
    row.path = statement.text (2);
    row.root = statement.text (3);
    row.isFactory = statement.int64 (4) != 0;
    row.name = statement.text (5);
    row.author = statement.text (6);
    row.pluginVersion = statement.text (7);
    row.description = statement.text (8);
    row.mtime = statement.int64 (9);
    row.sizeBytes = statement.int64 (10);
    return row;
}
} // namespace

PresetStore::PresetStore (Database& database, std::string productSlugToUse)
    : db (database),
      productSlug (std::move (productSlugToUse))
{}

//==============================================================================
bool PresetStore::ensureMetaTable()
{
    return db.exec (kMetaTableSql);
}

std::string PresetStore::getMeta (std::string_view key)
{
    auto statement = db.prepare ("SELECT value FROM vela_meta WHERE key = ?");
    statement.bind (1, key);
    // A missing key and a stored empty value both come back as "".
    return statement.step() ? statement.text (0) : std::string();
}

bool PresetStore::setMeta (std::string_view key, std::string_view value)
{
    auto statement = db.prepare ("INSERT INTO vela_meta(key, value) VALUES (?, ?) "
                                 "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    statement.bind (1, key).bind (2, value);
    return statement.execute();
}

std::int32_t PresetStore::schemaVersion()
{
    const auto text = getMeta (kSchemaVersionKey);

    if (text.empty())
        return 0;

    const char* start = text.c_str();
    char* end = nullptr;
    // `strtoll` sets `ERANGE` on overflow but never clears `errno`, so a stale value would
    // otherwise read as overflow.
    errno = 0;
    const long long value = std::strtoll (start, &end, 10);

    // strtoll skips leading blanks; a sign alone or no digit at all is unreadable.
    if (end == start || errno == ERANGE || value < std::numeric_limits<std::int32_t>::min()
        || value > std::numeric_limits<std::int32_t>::max())
        return -1;

    return static_cast<std::int32_t> (value);
}

bool PresetStore::resetSchema()
{
    // The version re-check inside the transaction reads `vela_meta`, so the table must exist
    // first.
    if (! ensureMetaTable())
        return false;

    Transaction transaction (db);

    if (! transaction.begun())
        return false;

    // Another process may have recreated the schema while this one waited for the write lock.
    if (schemaVersion() == kSchemaVersion)
        return transaction.commit();

    // Commits only when every drop statement ran; otherwise the transaction is left uncommitted
    // and false returned.
    return db.exec (kResetSchemaSql) && transaction.commit();
}

bool PresetStore::createFreshSchema (std::string_view createdByVersion)
{
    // Relies on `vela_meta` already existing (`initSchema` creates it), since `setMeta` writes
    // there.
    Transaction transaction (db);

    if (! transaction.begun())
        return false;

    // Another process may have created the schema while this one waited for the write lock.
    if (schemaVersion() == kSchemaVersion)
        return transaction.commit();

    // The version key is written in the same transaction as the tables, so a reader that sees
    // version 1 also sees the tables. With `kSchemaVersion` 1 the stored text is "1".
    const bool created = db.exec (kCreateSchemaSql) && setMeta (kSchemaVersionKey, std::to_string (kSchemaVersion))
                         && setMeta ("product", productSlug) && setMeta ("presets.created_by_version", createdByVersion);

    return created && transaction.commit();
}

bool PresetStore::initSchema (std::string_view createdByVersion)
{
    // Temp tables belong to one connection, so each connection needs this on every init, even when
    // the schema is kept.
    if (! ensureMetaTable() || ! db.exec (kFavouritePathsSql))
        return false;

    const auto version = schemaVersion();

    if (version == kSchemaVersion)
        return true;

    // Version 0 means nothing to drop, so creation follows directly. Any other version, including
    // -1 for unreadable text, is dropped first.
    if (version != 0 && ! resetSchema())
        return false;

    return createFreshSchema (createdByVersion);
}

bool PresetStore::setFavouritePaths (const std::vector<std::string>& paths)
{
    // A savepoint begins no transaction on the index file until something writes there.
    if (! db.exec ("SAVEPOINT favourite_paths"))
        return false;

    // Clearing first makes the call replace the set rather than add to it.
    bool written = db.exec ("DELETE FROM temp.favourite_paths");

    // Stops at the first failed insert, leaving `written` false.
    for (auto path = paths.begin(); written && path != paths.end(); ++path)
    {
        // `OR IGNORE` lets repeated paths in the input collapse into one row.
        auto statement = db.prepare ("INSERT OR IGNORE INTO temp.favourite_paths (path) VALUES (?)");
        statement.bind (1, std::string_view (*path));
        written = statement.execute();
    }

    // Rolling back to the savepoint restores the previous set. `RELEASE` then closes the savepoint
    // on both paths, and the result is true only if both the writes and the release succeed.
    if (! written)
        db.exec ("ROLLBACK TO favourite_paths");

    return db.exec ("RELEASE favourite_paths") && written;
}

//==============================================================================
std::vector<std::string> PresetStore::cleanTags (const std::vector<std::string>& tags)
{
    // Example: {" Pad ", "pad", "", "Lead\t"} becomes {"Pad", "Lead"}.
    std::vector<std::string> cleaned;
    std::unordered_set<std::string> seenKeys;

    for (const auto& tag : tags)
    {
        const auto trimmed = text::trimAscii (tag);

        if (trimmed.empty())
            continue;

        // The set holds lowercased keys, so only the first spelling of a tag is kept.
        if (seenKeys.insert (asciiLower (trimmed)).second)
            cleaned.emplace_back (trimmed);
    }

    return cleaned;
}

bool PresetStore::upsert (const PresetRow& row)
{
    // Holds a transaction only when none is open, so inside a caller's transaction the writes join
    // it and the caller's commit decides.
    std::optional<Transaction> ownTransaction;

    if (! db.inTransaction())
    {
        ownTransaction.emplace (db);

        if (! ownTransaction->begun())
            return false;
    }

    // Cleaned once; the same list feeds both the `tags_norm` column and the `preset_tags` rows.
    const auto tags = cleanTags (row.tags);
    std::vector<std::string> normalisedTags;

    // Tags that normalise to nothing are skipped, so the space-joined `tags_norm` gets no empty
    // entries.
    for (const auto& tag : tags)
        if (auto normalised = normalizeForSearch (tag); ! normalised.empty())
            normalisedTags.push_back (std::move (normalised));

    {
        auto statement = db.prepare (kUpsertSql);
        // An empty `row.product` falls back to the store's own slug.
        statement.bind (1, std::string_view (row.product.empty() ? productSlug : row.product))
            .bind (2, std::string_view (row.path))
            .bind (3, std::string_view (row.root))
            .bind (4, std::int64_t { row.isFactory ? 1 : 0 })
            .bind (5, std::string_view (row.name))
            .bind (6, std::string_view (row.author))
            .bind (7, std::string_view (row.pluginVersion))
            .bind (8, std::string_view (row.description))
            .bind (9, row.mtime)
            .bind (10, row.sizeBytes)
            .bind (11, std::string_view (normalizeForSearch (row.name)))
            .bind (12, std::string_view (normalizeForSearch (row.author)))
            .bind (13, std::string_view (joined (normalisedTags, " ")));

        if (! statement.execute())
            return false;
    }

    // The id is read back by path because on the update branch the row already existed. SQLite's
    // last insert rowid does not report the id of a row changed through `ON CONFLICT DO UPDATE`.
    std::int64_t id = 0;

    {
        auto statement = db.prepare ("SELECT id FROM presets WHERE path = ?");
        statement.bind (1, std::string_view (row.path));

        if (! statement.step())
            return false;

        id = statement.int64 (0);
    }

    {
        // Deleting every tag row of the preset before inserting makes the stored tags exactly the
        // cleaned list.
        auto statement = db.prepare ("DELETE FROM preset_tags WHERE preset_id = ?");
        statement.bind (1, id);

        if (! statement.execute())
            return false;
    }

    for (const auto& tag : tags)
    {
        // The primary key is `(preset_id, tag)`. `cleanTags` already dropped case-insensitive
        // repeats, and `OR IGNORE` covers any exact repeat left.
        auto statement = db.prepare ("INSERT OR IGNORE INTO preset_tags (preset_id, tag) VALUES (?, ?)");
        statement.bind (1, id).bind (2, std::string_view (tag));

        if (! statement.execute())
            return false;
    }

    // Commits only the transaction this call opened.
    return ownTransaction ? ownTransaction->commit() : true;
}

bool PresetStore::remove (std::string_view path)
{
    // A path that belongs to another product is left in place; deleting no row still counts as
    // success.
    auto statement = db.prepare ("DELETE FROM presets WHERE path = ? AND product = ?");
    statement.bind (1, path).bind (2, std::string_view (productSlug));
    return statement.execute();
}

std::int64_t PresetStore::count()
{
    auto statement = db.prepare ("SELECT COUNT(*) FROM presets WHERE product = ?");
    statement.bind (1, std::string_view (productSlug));
    // A failed query reads as zero rows.
    return statement.step() ? statement.int64 (0) : 0;
}

std::optional<PresetRow> PresetStore::byPath (std::string_view path)
{
    std::optional<PresetRow> row;

    {
        auto statement = db.prepare ("SELECT " + std::string (kColumns) + " FROM presets p WHERE p.path = ? AND p.product = ?");
        statement.bind (1, path).bind (2, std::string_view (productSlug));

        if (! statement.step())
            return std::nullopt;

        row = readRow (statement);
    }

    // The block has already ended the row statement before `loadTags` prepares its own.
    loadTags (*row);
    return row;
}

std::vector<PresetRow> PresetStore::rowsOfIds (const std::vector<std::int64_t>& ids)
{
    // Rows are sized up front, and each fetched row is written at its id's position. Example: ids
    // {7, 3} give rows[0] = id 7 and rows[1] = id 3, whatever order SQLite returns them in.
    std::vector<PresetRow> rows (ids.size());

    if (! ids.empty())
    {
        std::unordered_map<std::int64_t, std::size_t> positionOfId;
        std::string idList;

        for (std::size_t i = 0; i < ids.size(); ++i)
        {
            // For a repeated id the query returns that row once, so `found` stays below
            // `ids.size()` and the result is empty.
            positionOfId.emplace (ids[i], i);
            // Builds a JSON array such as "[7,3]"; `json_each` expands it for `IN`, so one bound
            // parameter serves any number of ids.
            idList += (i == 0 ? "[" : ",") + std::to_string (ids[i]);
        }

        idList += "]";

        auto statement = db.prepare ("SELECT " + std::string (kColumns)
                                     + " FROM presets p WHERE p.id IN (SELECT value FROM json_each(?))");
        statement.bind (1, std::string_view (idList));
        std::size_t found = 0;

        while (statement.step())
            if (const auto position = positionOfId.find (statement.int64 (0)); position != positionOfId.end())
            {
                rows[position->second] = readRow (statement);
                ++found;
            }

        // Both reads run on one connection with nothing in between; a short read means a failure.
        if (found != ids.size())
            return {};
    }

    // With no ids the result is empty, and `loadTagsOfAll` returns at once.
    loadTagsOfAll (rows);
    return rows;
}

void PresetStore::loadTags (PresetRow& row)
{
    auto statement = db.prepare ("SELECT tag FROM preset_tags WHERE preset_id = ? ORDER BY tag COLLATE NOCASE");
    statement.bind (1, row.id);

    // Cleared so that a repeated call replaces the tags instead of appending, and a preset without
    // tags ends with an empty list.
    row.tags.clear();

    while (statement.step())
        row.tags.push_back (statement.text (0));
}

void PresetStore::loadTagsOfAll (std::vector<PresetRow>& rows)
{
    if (rows.empty())
        return;

    // One query for the tags of every row (a JSON array of their ids) instead of one per row.
    std::unordered_map<std::int64_t, PresetRow*> rowOfId;
    std::string ids;

    for (auto& row : rows)
    {
        // Clearing here gives untagged rows an empty list and stops repeated calls from appending
        // twice.
        row.tags.clear();
        rowOfId.emplace (row.id, &row);
        // Rows with ids 4 and 9 give "[4,9]"; the empty string marks the first id.
        ids += (ids.empty() ? "[" : ",") + std::to_string (row.id);
    }

    ids += "]";

    auto statement = db.prepare ("SELECT preset_id, tag FROM preset_tags WHERE preset_id IN (SELECT value FROM json_each(?)) "
                                 "ORDER BY preset_id, tag COLLATE NOCASE");
    statement.bind (1, std::string_view (ids));

    while (statement.step())
        if (const auto found = rowOfId.find (statement.int64 (0)); found != rowOfId.end())
            found->second->tags.push_back (statement.text (1));
}

std::unordered_map<std::string, FileStamp> PresetStore::cachedStamps (std::string_view root)
{
    auto statement = db.prepare ("SELECT path, mtime, size_bytes FROM presets WHERE product = ? AND root = ?");
    statement.bind (1, std::string_view (productSlug)).bind (2, root);

    std::unordered_map<std::string, FileStamp> stamps;

    // `path` is unique in the table, so no two results compete for one key.
    while (statement.step())
        stamps.emplace (statement.text (0), FileStamp { statement.int64 (1), statement.int64 (2) });

    return stamps;
}

std::int32_t PresetStore::retainOnlyRoots (const std::vector<std::string>& roots)
{
    // Returning early keeps the SQL below from ever running with fewer roots than placeholders.
    if (roots.empty())
        return 0;

    // One placeholder per root after the product's. Roots {A, B} give "root NOT IN (?, ?)", bound
    // from index 2 on.
    std::string sql = "DELETE FROM presets WHERE product = ? AND root NOT IN (?";

    for (std::size_t i = 1; i < roots.size(); ++i)
        sql += ", ?";

    sql += ")";

    auto statement = db.prepare (sql);
    statement.bind (1, std::string_view (productSlug));
    bindTexts (statement, 2, roots);

    // `changes` is read straight after the delete, before any other statement. A failed delete
    // also gives 0.
    return statement.execute() ? db.changes() : 0;
}

std::string PresetStore::lastError() const
{
    return db.lastError();
}

} // namespace vela::db
