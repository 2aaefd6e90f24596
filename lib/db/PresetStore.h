#pragma once

#include "db/Database.h"
#include "db/FileSystem.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vela::db
{

/** One indexed preset. */
struct PresetRow
{
    std::int64_t id = 0;
    std::string product;
    std::string path; ///< absolute path of the file; unique in the whole table
    std::string root; ///< the folder root the file was found under
    bool isFactory = false;
    std::string name;
    std::string author;
    std::string pluginVersion;
    std::string description;
    std::int64_t mtime = 0; ///< modification time in milliseconds
    std::int64_t sizeBytes = 0;
    std::vector<std::string> tags; ///< in case-insensitive order when read back
};

/** Which folders a query covers. */
enum class PresetSource : std::int32_t
{
    All = 0,
    User = 1,
    Factory = 2
};

/** A search or tag-count request. */
struct PresetQuery
{
    std::string text;              ///< free text, split into terms at whitespace
    std::vector<std::string> tags; ///< every one is required (ASCII case ignored)
    PresetSource source = PresetSource::All;
    std::int32_t limit = 500; ///< maximum rows of search; negative counts as 0
    std::int32_t offset = 0;  ///< rows skipped by search; negative counts as 0
};

/** A tag and the number of matching presets that carry it. */
struct TagCount
{
    std::string tag;
    std::int64_t count = 0;
};

/** The SQL of the preset index for one product: schema and versioning, upsert, lookups, the query
    builder behind search and tag counts, and the helpers of the indexer. Rows of other products in
    the same file are left alone. Runs on a Database its owner keeps open; the caller serialises
    every call (the library's mutex). Failures give false, zero or empty results; the reason is
    lastError(). */
class PresetStore
{
public:
    /** Schema version this code creates and reads. */
    static constexpr std::int32_t kSchemaVersion = 1;

    /** Fragments of a query, as built by buildMatch. Everything variable is a bound parameter.
        When every term has three or more characters, `from` joins the trigram index and `where`
        narrows with one MATCH of the quoted terms before the per-term LIKE conditions. */
    struct MatchSql
    {
        std::string from;
        std::string where;
        std::vector<std::string> whereParams;
        std::vector<std::int64_t> intParams;
        bool hasSourceFilter = false;
        std::string orderBy;
        std::vector<std::string> orderParams;
    };

    /** Keeps a reference to the database, which must outlive the store. */
    PresetStore (Database& database, std::string productSlug);

    const std::string& product() const { return productSlug; }

    /** The database the store runs on, for callers that group several writes in one Transaction. */
    Database& database() const { return db; }

    bool ensureMetaTable();
    /** The value of a meta key, "" when missing. */
    std::string getMeta (std::string_view key);
    bool setMeta (std::string_view key, std::string_view value);

    /** The recorded schema version: 0 when none, -1 when unreadable. */
    std::int32_t schemaVersion();
    /** Drops the preset tables and their meta keys (the "product" key stays). */
    bool resetSchema();
    /** Creates the schema and records its version, product and creating plug-in version. */
    bool createFreshSchema (std::string_view createdByVersion);
    /** Keeps a version 1 schema as it is; recreates an empty one otherwise. */
    bool initSchema (std::string_view createdByVersion);

    /** Inserts or updates the row of row.path with its cleaned tags. Joins an open transaction,
        otherwise runs in its own; a failure in its own transaction changes nothing. */
    bool upsert (const PresetRow& row);
    /** Deletes the row of a path (of this product); true also when there was none. */
    bool remove (std::string_view path);
    std::int64_t count();

    std::optional<PresetRow> byPath (std::string_view path);
    /** Replaces row.tags with the stored tags of row.id. */
    void loadTags (PresetRow& row);
    /** loadTags for every row, in one query. */
    void loadTagsOfAll (std::vector<PresetRow>& rows);

    /** Path → stamp of every row indexed under a root. */
    std::unordered_map<std::string, FileStamp> cachedStamps (std::string_view root);
    /** Deletes the rows of every root not listed; returns the number deleted. An empty list
        deletes nothing. */
    std::int32_t retainOnlyRoots (const std::vector<std::string>& roots);

    MatchSql buildMatch (const PresetQuery& query) const;
    std::vector<PresetRow> search (const PresetQuery& query);
    std::vector<TagCount> tagCounts (const PresetQuery& query);

    std::string lastError() const;

    /** Trims blanks, tabs, CR and LF, drops empty tags and repeats that differ only in ASCII case
        (the first spelling stays), keeping input order. */
    static std::vector<std::string> cleanTags (const std::vector<std::string>& tags);

private:
    /** True when no row of the file belongs to another product. The answer is kept until this
        connection writes or another one commits. */
    bool holdsOnlyThisProduct();
    /** The ids of the page that search returns, with @p narrowing (SQL text binding
        @p narrowingParams) added to the match's conditions. */
    std::vector<std::int64_t> rankedIds (const MatchSql& match, const PresetQuery& query, const std::string& narrowing,
                                         const std::vector<std::string>& narrowingParams);
    /** rankedIds of a plain-table search with @p termCount terms and no tags, through a
        SearchPageGate. */
    std::vector<std::int64_t> gatedRankedIds (const MatchSql& match, std::size_t termCount, const PresetQuery& query);

    Database& db;
    const std::string productSlug;

    struct ProductCheck
    {
        std::int64_t dataVersion = -1;
        std::int64_t totalChanges = -1;
        bool onlyThisProduct = false;
    };

    std::optional<ProductCheck> productCheck; // the last answer of holdsOnlyThisProduct, and when it was given
};

} // namespace vela::db
