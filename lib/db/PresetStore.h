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

/** The SQL of the preset index for one product: schema and versioning, upsert, lookups and the
    helpers of the indexer; PresetSearch builds the ranked searches and tag counts on top of it.
    Rows of other products in the same file are left alone. Runs on a Database its owner keeps
    open; the caller serialises every call (the library's mutex). Failures give false, zero or
    empty results; the reason is lastError(). */
class PresetStore
{
public:
    /** Schema version this code creates and reads. */
    static constexpr std::int32_t kSchemaVersion = 1;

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
    /** Keeps a version 1 schema as it is; recreates an empty one otherwise. Creates the
        connection's temporary table of favourite paths as well. */
    bool initSchema (std::string_view createdByVersion);

    /** Makes @p paths the favourites that PresetQuery::favouritesOnly keeps: a temporary table of
        this connection, not part of the index file, so it takes no lock another process could
        hold and leaves the file as the scans made it. Replaces the whole set or, on failure,
        nothing. */
    bool setFavouritePaths (const std::vector<std::string>& paths);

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
    /** The rows of @p ids with their tags, in the order of the ids; empty when one is missing. */
    std::vector<PresetRow> rowsOfIds (const std::vector<std::int64_t>& ids);

    /** Path → stamp of every row indexed under a root. */
    std::unordered_map<std::string, FileStamp> cachedStamps (std::string_view root);
    /** Deletes the rows of every root not listed; returns the number deleted. An empty list
        deletes nothing. */
    std::int32_t retainOnlyRoots (const std::vector<std::string>& roots);

    std::string lastError() const;

    /** Trims blanks, tabs, CR and LF, drops empty tags and repeats that differ only in ASCII case
        (the first spelling stays), keeping input order. */
    static std::vector<std::string> cleanTags (const std::vector<std::string>& tags);

private:
    Database& db;
    const std::string productSlug;
};

} // namespace vela::db
