#pragma once

#include "db/Database.h"
#include "db/PresetStore.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vela::db
{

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
    /** Free text, split into terms at whitespace; its "by:name" words limit the presets to
        authors whose name starts with name (parseSearchText). */
    std::string text;
    std::vector<std::string> tags; ///< every one is required (ASCII case ignored)
    PresetSource source = PresetSource::All;
    std::int32_t limit = 500; ///< maximum rows of search; negative counts as 0
    std::int32_t offset = 0;  ///< rows skipped by search; negative counts as 0
    /** Only presets whose path is among the favourites of the connection
        (PresetStore::setFavouritePaths). */
    bool favouritesOnly = false;
};

/** A tag and the number of matching presets that carry it. */
struct TagCount
{
    std::string tag;
    std::int64_t count = 0;
};

/** The ranked searches and tag counts over the rows of a PresetStore: the query builder, the
    passes that find a page without ranking every row, and the page gate of full rankings. Runs on
    the store's database under the same rules as the store: the caller serialises every call, and
    failures give empty results whose reason is the store's lastError(). */
class PresetSearch
{
public:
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
        /** Tags, authors or favourites limit the rows beyond the terms and the source. */
        bool hasRowFilters = false;
        std::string orderBy;
        std::vector<std::string> orderParams;
    };

    /** Keeps a reference to the store, which must outlive the search. */
    explicit PresetSearch (PresetStore& store);

    MatchSql buildMatch (const PresetQuery& query) const;
    std::vector<PresetRow> search (const PresetQuery& query);
    std::vector<TagCount> tagCounts (const PresetQuery& query);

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

    PresetStore& store;
    Database& db;

    struct ProductCheck
    {
        std::int64_t dataVersion = -1;
        std::int64_t totalChanges = -1;
        bool onlyThisProduct = false;
    };

    std::optional<ProductCheck> productCheck; // the last answer of holdsOnlyThisProduct, and when it was given
};

} // namespace vela::db
