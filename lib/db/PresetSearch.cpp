#include "db/PresetSearch.h"

#include "db/SearchFunctions.h"
#include "db/SearchNormalization.h"
#include "db/SearchSyntax.h"
#include "db/SqlText.h"
#include "text/Utf8.h"

#include <algorithm>
#include <unordered_map>

namespace vela::db
{

namespace
{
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
} // namespace

PresetSearch::PresetSearch (PresetStore& presetStore) : store (presetStore), db (presetStore.database()) {}

PresetSearch::MatchSql PresetSearch::buildMatch (const PresetQuery& query) const
{
    MatchSql match;

    const auto parsed = parseSearchText (query.text);
    const auto& terms = parsed.terms;
    const bool useIndex = termsUseFullTextIndex (terms)
                          && std::all_of (terms.begin(), terms.end(),
                                          [] (const std::string& term)
                                          { return text::characterCount (term).value_or (0) >= kMinIndexedTermBytes; });

    match.from = useIndex ? "presets_fts fts JOIN presets p ON p.id = fts.rowid" : std::string (kPlainTableFrom);
    match.where = "WHERE p.product = ?";
    match.whereParams.push_back (store.product());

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

    for (const auto& tag : PresetStore::cleanTags (query.tags))
    {
        match.where += " AND p.id IN (SELECT preset_id FROM preset_tags WHERE tag = ? COLLATE NOCASE)";
        match.whereParams.push_back (tag);
        match.hasRowFilters = true;
    }

    // An author's normal form starts with the name's: instr compares bytes, so nothing in the
    // name acts as a pattern.
    for (const auto& author : parsed.authors)
    {
        match.where += " AND instr(p.author_norm, ?) = 1";
        match.whereParams.push_back (author);
        match.hasRowFilters = true;
    }

    // The favourites are a small part of a library: without the trigram index, the rows are read
    // from their paths through the unique index on path (CROSS JOIN keeps that order), rather
    // than every preset being ranked and then checked. With it, the index narrows first.
    if (query.favouritesOnly)
    {
        if (useIndex)
            match.where += " AND p.path IN (SELECT path FROM temp.favourite_paths)";
        else
            match.from = "temp.favourite_paths f CROSS JOIN presets p ON p.path = f.path";

        match.hasRowFilters = true;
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

std::vector<std::int64_t> PresetSearch::rankedIds (const MatchSql& match, const PresetQuery& query, const std::string& narrowing,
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

std::vector<std::int64_t> PresetSearch::gatedRankedIds (const MatchSql& match, std::size_t termCount, const PresetQuery& query)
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
        statement.bind (index++, std::string_view (store.product()));

    for (const auto value : match.intParams)
        statement.bind (index++, value);

    statement.bindPointer (index++, &gate, SearchPageGate::kPointerType);
    index = bindTexts (statement, index, match.orderParams); // the whole query and the terms, as the key's
    index = bindTexts (statement, index, match.orderParams);
    return pageIds (statement, index, query);
}

std::vector<PresetRow> PresetSearch::search (const PresetQuery& query)
{
    const auto match = buildMatch (query);
    const auto terms = parseSearchText (query.text).terms;
    const auto whole = joined (terms, "");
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
    if (terms.empty() && ! match.hasRowFilters && query.source == PresetSource::All && query.limit > 0)
        ids = pageIfFilledBy (" AND p.is_factory = 0", {});

    // Otherwise every row is ranked. Without tags, authors or favourites, a gate spares the
    // sorting of rows that can no longer reach the page.
    if (ids.empty())
        ids = readsEveryRow && ! match.hasRowFilters && terms.size() <= SearchPageGate::kMaxTermCount
                  ? gatedRankedIds (match, terms.size(), query)
                  : rankedIds (match, query, {}, {});

    return store.rowsOfIds (ids);
}

bool PresetSearch::holdsOnlyThisProduct()
{
    // The check reads every row, so its answer is kept while the file stays as it was: no commit
    // by another connection (data_version) and no change through this one. Inside a transaction
    // nothing is kept, as a rollback would undo changes without a trace in the counters.
    const auto dataVersion = db.dataVersion();
    const auto totalChanges = db.totalChanges();

    if (productCheck.has_value() && productCheck->dataVersion == dataVersion && productCheck->totalChanges == totalChanges)
        return productCheck->onlyThisProduct;

    auto statement = db.prepare ("SELECT NOT EXISTS (SELECT 1 FROM presets WHERE product <> ?)");
    statement.bind (1, std::string_view (store.product()));
    const bool onlyThisProduct = statement.step() && statement.int64 (0) == 1;

    if (dataVersion >= 0 && ! db.inTransaction())
        productCheck = ProductCheck { dataVersion, totalChanges, onlyThisProduct };
    else
        productCheck.reset();

    return onlyThisProduct;
}

std::vector<TagCount> PresetSearch::tagCounts (const PresetQuery& query)
{
    const auto match = buildMatch (query);
    const auto tags = PresetStore::cleanTags (query.tags);
    const auto parsed = parseSearchText (query.text);
    const bool tagsDecide = parsed.terms.empty() && parsed.authors.empty() && ! query.favouritesOnly && ! match.hasSourceFilter;

    // Without a text, source or favourites filter, only the product and the tags decide which
    // presets count.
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
} // namespace vela::db
