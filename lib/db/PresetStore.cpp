#include "db/PresetStore.h"

#include "db/PathText.h"
#include "db/SearchFunctions.h"
#include "db/SearchNormalization.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <unordered_set>

namespace vela::db
{

namespace
{
constexpr std::string_view kMetaTableSql = "CREATE TABLE IF NOT EXISTS vela_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)";

constexpr std::string_view kSchemaVersionKey = "presets.schema_version";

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

constexpr std::string_view kResetSchemaSql = R"sql(
DROP TRIGGER IF EXISTS presets_ai;
DROP TRIGGER IF EXISTS presets_ad;
DROP TRIGGER IF EXISTS presets_au;
DROP TABLE IF EXISTS presets_fts;
DROP TABLE IF EXISTS preset_tags;
DROP TABLE IF EXISTS presets;
DELETE FROM vela_meta WHERE key LIKE 'presets.%';
)sql";

constexpr std::string_view kUpsertSql =
    "INSERT INTO presets (product, path, root, is_factory, name, author, plugin_version,"
    "                      description, mtime, size_bytes, name_norm, author_norm, tags_norm) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
    "ON CONFLICT(path) DO UPDATE SET"
    "   product = excluded.product, root = excluded.root, is_factory = excluded.is_factory,"
    "   name = excluded.name, author = excluded.author, plugin_version = excluded.plugin_version,"
    "   description = excluded.description, mtime = excluded.mtime, size_bytes = excluded.size_bytes,"
    "   name_norm = excluded.name_norm, author_norm = excluded.author_norm, tags_norm = excluded.tags_norm";

constexpr std::string_view kColumns =
    "p.id, p.product, p.path, p.root, p.is_factory, p.name, p.author, p.plugin_version, p.description, p.mtime, p.size_bytes";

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

std::string_view trimTagWhitespace (std::string_view text)
{
    constexpr std::string_view whitespace = " \t\r\n";
    const auto first = text.find_first_not_of (whitespace);

    if (first == std::string_view::npos)
        return {};

    return text.substr (first, text.find_last_not_of (whitespace) - first + 1);
}

std::string joined (const std::vector<std::string>& parts, std::string_view separator)
{
    std::string result;

    for (std::size_t i = 0; i < parts.size(); ++i)
        result += (i == 0 ? std::string() : std::string (separator)) + parts[i];

    return result;
}

// Number of code points of valid UTF-8 text; -1 when the text is not valid UTF-8.
int codePointCount (std::string_view text)
{
    int count = 0;

    for (std::size_t i = 0; i < text.size(); ++count)
    {
        const auto lead = static_cast<unsigned char> (text[i]);
        const std::size_t length = lead < 0x80             ? 1
                                   : (lead & 0xE0) == 0xC0 ? 2
                                   : (lead & 0xF0) == 0xE0 ? 3
                                   : (lead & 0xF8) == 0xF0 ? 4
                                                           : 0;

        if (length == 0 || i + length > text.size())
            return -1;

        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char> (text[i + k]) & 0xC0) != 0x80)
                return -1;

        i += length;
    }

    return count;
}

// The FROM clause of a search that reads the table without the full-text index.
constexpr std::string_view kPlainTableFrom = "presets p";

bool isPlainAscii (std::string_view text)
{
    return std::all_of (text.begin(), text.end(), [] (char c) { return static_cast<unsigned char> (c) < 0x80; });
}

// A call of vela_search_key with @p gate (SQL text) and parameters for the whole query and the
// encoded terms, over the row of table alias p.
std::string searchKeyCall (std::string_view gate)
{
    return "vela_search_key(" + std::string (gate) + ", ?, ?, p.name_norm, p.author_norm, p.tags_norm, p.is_factory)";
}

// Binds the page's limit and offset from index onwards, steps the statement to its end and
// gives the ids of the rows.
std::vector<std::int64_t> pageIds (Statement& statement, int index, const PresetQuery& query)
{
    statement.bind (index++, std::int64_t { std::max (query.limit, 0) });
    statement.bind (index, std::int64_t { std::max (query.offset, 0) });

    std::vector<std::int64_t> ids;

    while (statement.step())
        ids.push_back (statement.int64 (0));

    return ids;
}

// Binds texts from index onwards and returns the next free index.
int bindTexts (Statement& statement, int index, const std::vector<std::string>& texts)
{
    for (const auto& text : texts)
        statement.bind (index++, std::string_view (text));

    return index;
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
    if (! ensureMetaTable())
        return false;

    Transaction transaction (db);

    if (! transaction.begun())
        return false;

    // Another process may have recreated the schema while this one waited for the write lock.
    if (schemaVersion() == kSchemaVersion)
        return transaction.commit();

    return db.exec (kResetSchemaSql) && transaction.commit();
}

bool PresetStore::createFreshSchema (std::string_view createdByVersion)
{
    Transaction transaction (db);

    if (! transaction.begun())
        return false;

    // Another process may have created the schema while this one waited for the write lock.
    if (schemaVersion() == kSchemaVersion)
        return transaction.commit();

    const bool created = db.exec (kCreateSchemaSql) && setMeta (kSchemaVersionKey, std::to_string (kSchemaVersion))
                         && setMeta ("product", productSlug) && setMeta ("presets.created_by_version", createdByVersion);

    return created && transaction.commit();
}

bool PresetStore::initSchema (std::string_view createdByVersion)
{
    if (! ensureMetaTable())
        return false;

    const auto version = schemaVersion();

    if (version == kSchemaVersion)
        return true;

    if (version != 0 && ! resetSchema())
        return false;

    return createFreshSchema (createdByVersion);
}

//==============================================================================
std::vector<std::string> PresetStore::cleanTags (const std::vector<std::string>& tags)
{
    std::vector<std::string> cleaned;
    std::unordered_set<std::string> seenKeys;

    for (const auto& tag : tags)
    {
        const auto trimmed = trimTagWhitespace (tag);

        if (trimmed.empty())
            continue;

        if (seenKeys.insert (asciiLower (trimmed)).second)
            cleaned.emplace_back (trimmed);
    }

    return cleaned;
}

bool PresetStore::upsert (const PresetRow& row)
{
    std::optional<Transaction> ownTransaction;

    if (! db.inTransaction())
    {
        ownTransaction.emplace (db);

        if (! ownTransaction->begun())
            return false;
    }

    const auto tags = cleanTags (row.tags);
    std::vector<std::string> normalisedTags;

    for (const auto& tag : tags)
        if (auto normalised = normalizeForSearch (tag); ! normalised.empty())
            normalisedTags.push_back (std::move (normalised));

    {
        auto statement = db.prepare (kUpsertSql);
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

    std::int64_t id = 0;

    {
        auto statement = db.prepare ("SELECT id FROM presets WHERE path = ?");
        statement.bind (1, std::string_view (row.path));

        if (! statement.step())
            return false;

        id = statement.int64 (0);
    }

    {
        auto statement = db.prepare ("DELETE FROM preset_tags WHERE preset_id = ?");
        statement.bind (1, id);

        if (! statement.execute())
            return false;
    }

    for (const auto& tag : tags)
    {
        auto statement = db.prepare ("INSERT OR IGNORE INTO preset_tags (preset_id, tag) VALUES (?, ?)");
        statement.bind (1, id).bind (2, std::string_view (tag));

        if (! statement.execute())
            return false;
    }

    return ownTransaction ? ownTransaction->commit() : true;
}

bool PresetStore::remove (std::string_view path)
{
    auto statement = db.prepare ("DELETE FROM presets WHERE path = ? AND product = ?");
    statement.bind (1, path).bind (2, std::string_view (productSlug));
    return statement.execute();
}

std::int64_t PresetStore::count()
{
    auto statement = db.prepare ("SELECT COUNT(*) FROM presets WHERE product = ?");
    statement.bind (1, std::string_view (productSlug));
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

    loadTags (*row);
    return row;
}

void PresetStore::loadTags (PresetRow& row)
{
    auto statement = db.prepare ("SELECT tag FROM preset_tags WHERE preset_id = ? ORDER BY tag COLLATE NOCASE");
    statement.bind (1, row.id);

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
        row.tags.clear();
        rowOfId.emplace (row.id, &row);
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

    while (statement.step())
        stamps.emplace (statement.text (0), FileStamp { statement.int64 (1), statement.int64 (2) });

    return stamps;
}

std::int32_t PresetStore::retainOnlyRoots (const std::vector<std::string>& roots)
{
    if (roots.empty())
        return 0;

    std::string sql = "DELETE FROM presets WHERE product = ? AND root NOT IN (?";

    for (std::size_t i = 1; i < roots.size(); ++i)
        sql += ", ?";

    sql += ")";

    auto statement = db.prepare (sql);
    statement.bind (1, std::string_view (productSlug));
    bindTexts (statement, 2, roots);

    return statement.execute() ? db.changes() : 0;
}

//==============================================================================
PresetStore::MatchSql PresetStore::buildMatch (const PresetQuery& query) const
{
    MatchSql match;

    const auto terms = splitAndNormalizeTerms (query.text);
    const bool useIndex = termsUseFullTextIndex (terms)
                          && std::all_of (terms.begin(), terms.end(),
                                          [] (const std::string& term)
                                          { return codePointCount (term) >= static_cast<int> (kMinIndexedTermBytes); });

    match.from = useIndex ? "presets_fts fts JOIN presets p ON p.id = fts.rowid" : std::string (kPlainTableFrom);
    match.where = "WHERE p.product = ?";
    match.whereParams.push_back (productSlug);

    // The trigram index narrows the rows to those holding every term somewhere (a phrase of three
    // or more characters is a substring match there); the search key below then decides exactly
    // as on the plain table. LIKE alone on the index's columns would not use it when the
    // three columns are OR-ed, and would scan every row of the index instead.
    if (useIndex)
    {
        std::vector<std::string> phrases;

        for (const auto& term : terms)
            phrases.push_back ("\"" + term + "\""); // normal forms hold no quote

        match.where += " AND fts.presets_fts MATCH ?";
        match.whereParams.push_back (joined (phrases, " "));
    }

    // Every term must be LIKE "%term%" in the name, the author or the tags; one vela_search_key
    // call decides that for all terms, and gives the ranking key as well.
    if (! terms.empty())
    {
        match.where += " AND " + searchKeyCall ("NULL") + " IS NOT NULL";
        match.whereParams.push_back (joined (terms, ""));
        match.whereParams.push_back (encodeSearchTerms (terms));
    }

    for (const auto& tag : cleanTags (query.tags))
    {
        match.where += " AND p.id IN (SELECT preset_id FROM preset_tags WHERE tag = ? COLLATE NOCASE)";
        match.whereParams.push_back (tag);
    }

    if (query.source != PresetSource::All)
    {
        match.where += " AND p.is_factory = ?";
        match.hasSourceFilter = true;
        match.intParams.push_back (query.source == PresetSource::Factory ? 1 : 0);
    }

    if (terms.empty())
    {
        match.orderBy = "ORDER BY p.is_factory ASC, p.name COLLATE NOCASE ASC, p.path ASC";
        return match;
    }

    // Ranking: names starting with the whole query, then names containing it, then names matching
    // more terms, then authors matching more terms, then user before factory presets: all of that
    // is the one key of vela_search_key. Equal keys go by name and path.
    match.orderBy = "ORDER BY " + searchKeyCall ("NULL") + " ASC, p.name COLLATE NOCASE ASC, p.path ASC";
    match.orderParams = { joined (terms, ""), encodeSearchTerms (terms) };
    return match;
}

std::vector<std::int64_t> PresetStore::rankedIds (const MatchSql& match, const PresetQuery& query, const std::string& narrowing,
                                                  const std::vector<std::string>& narrowingParams)
{
    // The ranked page is chosen on row ids alone, so the sorter carries only its keys and an id
    // for every matching row; the full columns are read for the page only.
    auto statement = db.prepare ("SELECT p.id FROM " + match.from + " " + match.where + narrowing + " " + match.orderBy
                                 + " LIMIT ? OFFSET ?");
    auto index = bindTexts (statement, 1, match.whereParams);

    for (const auto value : match.intParams)
        statement.bind (index++, value);

    index = bindTexts (statement, index, narrowingParams);
    index = bindTexts (statement, index, match.orderParams);
    return pageIds (statement, index, query);
}

std::vector<std::int64_t> PresetStore::gatedRankedIds (const MatchSql& match, std::size_t termCount, const PresetQuery& query)
{
    // The gate must see only rows that pass every other condition, so the key is asked for in
    // the THEN branch of those conditions; no other condition follows. When the file holds no
    // other product, the product condition is left out: it costs a sixth of the scan.
    const bool checksProduct = ! holdsOnlyThisProduct();
    std::vector<std::string> conditions;

    if (checksProduct)
        conditions.emplace_back ("p.product = ?");

    if (match.hasSourceFilter)
        conditions.emplace_back ("p.is_factory = ?");

    const auto key = searchKeyCall ("?");
    SearchPageGate gate (std::int64_t { query.limit } + std::max (query.offset, 0), termCount);
    auto statement = db.prepare (
        "SELECT p.id FROM presets p WHERE "
        + (conditions.empty() ? key : "CASE WHEN " + joined (conditions, " AND ") + " THEN " + key + " END") + " IS NOT NULL "
        + match.orderBy + " LIMIT ? OFFSET ?");
    int index = 1;

    if (checksProduct)
        statement.bind (index++, std::string_view (productSlug));

    for (const auto value : match.intParams)
        statement.bind (index++, value);

    statement.bindPointer (index++, &gate, SearchPageGate::kPointerType);
    index = bindTexts (statement, index, match.orderParams); // the whole query and the terms, as the key's
    index = bindTexts (statement, index, match.orderParams);
    return pageIds (statement, index, query);
}

std::vector<PresetRow> PresetStore::search (const PresetQuery& query)
{
    const auto match = buildMatch (query);
    const auto terms = splitAndNormalizeTerms (query.text);
    const auto whole = joined (terms, "");
    const bool hasTags = ! cleanTags (query.tags).empty();
    std::vector<std::int64_t> ids;

    // A first pass over the rows that rank before all others: when they fill the page, they are
    // the page; otherwise nothing is taken from it.
    const auto pageIfFilledBy = [&] (const std::string& narrowing, const std::vector<std::string>& narrowingParams)
    {
        auto firstIds = rankedIds (match, query, narrowing, narrowingParams);
        return firstIds.size() < static_cast<std::size_t> (query.limit) ? std::vector<std::int64_t>() : firstIds;
    };

    // A term shorter than three characters makes the search read every row. Names that start with
    // the whole query rank before every other row, and the index on the normal-form name finds
    // them directly (LIKE 'query%' on that NOCASE index; instr decides exactly, and for plain ASCII
    // the LIKE keeps every row instr accepts).
    const bool readsEveryRow = match.from == kPlainTableFrom && ! terms.empty() && query.limit > 0;

    if (readsEveryRow && isPlainAscii (whole))
        ids = pageIfFilledBy (" AND p.name_norm LIKE ? AND instr(p.name_norm, ?) = 1", { whole + "%", whole });

    // Without text or tags, user presets come first, by name and path. The index on the name gives
    // them in that order, so the first page is read without sorting the library.
    if (terms.empty() && ! hasTags && query.source == PresetSource::All && query.limit > 0)
        ids = pageIfFilledBy (" AND p.is_factory = 0", {});

    // Otherwise every row is ranked. Without tags, a gate spares the sorting of rows that can no
    // longer reach the page.
    if (ids.empty())
        ids = readsEveryRow && ! hasTags && terms.size() <= SearchPageGate::kMaxTermCount
                  ? gatedRankedIds (match, terms.size(), query)
                  : rankedIds (match, query, {}, {});

    std::vector<PresetRow> rows (ids.size());

    if (! ids.empty())
    {
        std::unordered_map<std::int64_t, std::size_t> positionOfId;
        std::string idList;

        for (std::size_t i = 0; i < ids.size(); ++i)
        {
            positionOfId.emplace (ids[i], i);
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

    loadTagsOfAll (rows);
    return rows;
}

bool PresetStore::holdsOnlyThisProduct()
{
    // The check reads every row, so its answer is kept while the file stays as it was: no commit
    // by another connection (data_version) and no change through this one. Inside a transaction
    // nothing is kept, as a rollback would undo changes without a trace in the counters.
    const auto dataVersion = db.dataVersion();
    const auto totalChanges = db.totalChanges();

    if (productCheck.has_value() && productCheck->dataVersion == dataVersion && productCheck->totalChanges == totalChanges)
        return productCheck->onlyThisProduct;

    auto statement = db.prepare ("SELECT NOT EXISTS (SELECT 1 FROM presets WHERE product <> ?)");
    statement.bind (1, std::string_view (productSlug));
    const bool onlyThisProduct = statement.step() && statement.int64 (0) == 1;

    if (dataVersion >= 0 && ! db.inTransaction())
        productCheck = ProductCheck { dataVersion, totalChanges, onlyThisProduct };
    else
        productCheck.reset();

    return onlyThisProduct;
}

std::vector<TagCount> PresetStore::tagCounts (const PresetQuery& query)
{
    const auto match = buildMatch (query);
    const auto tags = cleanTags (query.tags);
    const bool tagsDecide = splitAndNormalizeTerms (query.text).empty() && ! match.hasSourceFilter;

    // Without a text or source filter, only the product and the tags decide which presets count.
    // Reading the presets then only checks their product; when the file holds no other product,
    // the tag rows alone give the same counts and groups: every tag row belongs to a preset (the
    // foreign key cascades deletions, and every connection turns foreign keys on).
    const bool fromTagsAlone = tagsDecide && holdsOnlyThisProduct();
    std::string matching;

    if (fromTagsAlone)
    {
        std::vector<std::string> conditions (tags.size(),
                                             "t.preset_id IN (SELECT preset_id FROM preset_tags WHERE tag = ? COLLATE NOCASE)");
        matching = conditions.empty() ? std::string() : " WHERE " + joined (conditions, " AND ");
    }
    else
    {
        matching = " JOIN (SELECT p.id AS id FROM " + match.from + " " + match.where + ") m ON m.id = t.preset_id";
    }

    auto statement = db.prepare ("SELECT t.tag, COUNT(*) AS n FROM preset_tags t" + matching
                                 + " GROUP BY t.tag COLLATE NOCASE ORDER BY t.tag COLLATE NOCASE ASC");

    if (fromTagsAlone)
    {
        bindTexts (statement, 1, tags);
    }
    else
    {
        auto index = bindTexts (statement, 1, match.whereParams);

        for (const auto value : match.intParams)
            statement.bind (index++, value);
    }

    std::vector<TagCount> counts;

    while (statement.step())
        counts.push_back ({ statement.text (0), statement.int64 (1) });

    return counts;
}

std::string PresetStore::lastError() const
{
    return db.lastError();
}

} // namespace vela::db
