#include "db/PathText.h"
#include "db/PresetSearch.h"
#include "db/SearchNormalization.h"
#include "db/SearchSyntax.h"

#include "PresetStoreFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

using namespace vela::db;

namespace
{
using PresetSearchTest = vela::db::test::PresetStoreFixture;
using vela::db::test::Names;
using vela::db::test::textQuery;
} // namespace

TEST_F (PresetSearchTest, ShortTermsScanAndLongTermsUseTheTrigramIndex)
{
    add (row ("Tape Echo"));
    add (row ("Fuzz"));

    EXPECT_EQ (search.buildMatch (textQuery ("ta")).from, "presets p");
    EXPECT_EQ (search.buildMatch (textQuery ("tape")).from, "presets_fts fts JOIN presets p ON p.id = fts.rowid");
    EXPECT_EQ (search.buildMatch (textQuery ("tape e")).from, "presets p");

    for (const char* text : { "ta", "tape", "TAPE-ECHO", "echo ta", "e" })
        EXPECT_EQ (names (textQuery (text)), Names { "Tape Echo" }) << text;

    EXPECT_EQ (names (textQuery ("tape fuzz")), Names {});
    EXPECT_EQ (names (textQuery ("%")), (Names { "Fuzz", "Tape Echo" })); // punctuation only: no terms

    // Non-ASCII letters keep their case: the index narrows, the LIKE conditions decide.
    add (row ("\xC3\x89"
              "clair"));
    EXPECT_EQ (search
                   .buildMatch (textQuery ("\xC3\x89"
                                           "cl"))
                   .from,
               "presets_fts fts JOIN presets p ON p.id = fts.rowid");
    EXPECT_EQ (names (textQuery ("\xC3\x89"
                                 "cl")),
               Names { "\xC3\x89"
                       "clair" });
    EXPECT_EQ (names (textQuery ("\xC3\xA9"
                                 "cl")),
               Names {});
    // Three bytes but two characters: too short for trigrams, so the plain table answers.
    EXPECT_EQ (search
                   .buildMatch (textQuery ("\xC3\x89"
                                           "c"))
                   .from,
               "presets p");
    EXPECT_EQ (names (textQuery ("\xC3\x89"
                                 "c")),
               Names { "\xC3\x89"
                       "clair" });
}

TEST_F (PresetSearchTest, RankingPutsNameStartsFirstThenNameHitsThenAuthorsAndTags)
{
    add (row ("Lukewarm"));
    add (row ("Clean", {}, "Warmington"));
    add (row ("Bright", { "warm" }));
    add (row ("Warmth"));
    add (row ("Warm Pad", {}, {}, true));
    add (row ("Warmer"));
    add (row ("Cold"));

    EXPECT_EQ (names (textQuery ("warm")), (Names { "Warmer", "Warmth", "Warm Pad", "Lukewarm", "Clean", "Bright" }));

    // More terms matched in the name rank higher; all terms must match somewhere.
    add (row ("Pad Warm Soft"));
    add (row ("Soft Pad", {}, "warm"));
    EXPECT_EQ (names (textQuery ("soft warm")), (Names { "Pad Warm Soft", "Soft Pad" }));
}

TEST_F (PresetSearchTest, DefaultOrderAndPaging)
{
    add (row ("beta"));
    add (row ("Alpha", {}, {}, true));
    add (row ("alpha"));
    add (row ("Gamma"));

    EXPECT_EQ (names ({}), (Names { "alpha", "beta", "Gamma", "Alpha" }));

    PresetQuery paged;
    paged.limit = 2;
    paged.offset = -5;
    EXPECT_EQ (names (paged), (Names { "alpha", "beta" }));
    paged.offset = 3;
    EXPECT_EQ (names (paged), (Names { "Alpha" }));
    paged.limit = 0;
    EXPECT_EQ (names (paged), Names {});
    paged.limit = -1;
    EXPECT_EQ (names (paged), Names {});

    PresetQuery factory;
    factory.source = PresetSource::Factory;
    EXPECT_EQ (names (factory), Names { "Alpha" });
    factory.source = PresetSource::User;
    EXPECT_EQ (names (factory), (Names { "alpha", "beta", "Gamma" }));
    EXPECT_TRUE (search.buildMatch (factory).hasSourceFilter);
}

TEST_F (PresetSearchTest, TagFiltersRequireEveryTagAndTagCountsFollowTheFilter)
{
    add (row ("One", { "Bass", "Dirty", "Lead" }));
    add (row ("Two", { "bass", "dirty" }));
    add (row ("Three", { "Bass" }));
    add (row ("Four", { "DIRTY", "Pad" }));

    PresetQuery query;
    query.tags = { " BASS", "dirty", "Dirty" };
    EXPECT_EQ (names (query), (Names { "One", "Two" }));

    const auto counts = search.tagCounts (query);
    ASSERT_EQ (counts.size(), 3u);
    EXPECT_EQ (counts[0].count, 2);
    EXPECT_EQ (asciiLower (counts[0].tag), "bass");
    EXPECT_EQ (counts[1].count, 2);
    EXPECT_EQ (counts[2].tag, "Lead");
    EXPECT_EQ (counts[2].count, 1);

    const auto all = search.tagCounts ({});
    ASSERT_EQ (all.size(), 4u);
    EXPECT_EQ (all[0].count, 3); // Bass and bass counted together
    EXPECT_EQ (all[1].count, 3); // Dirty, dirty, DIRTY

    query.tags = { "x' OR '1'='1" };
    EXPECT_TRUE (search.search (query).empty());
    EXPECT_TRUE (search.tagCounts (query).empty());
}

// Counts over the whole library come from the tag index alone while the file holds only this
// product; they must equal the documented join, spellings included, before and after a row of
// another product arrives, and after a preset and its tags are removed.
// Tag counts without a text or source filter read the tag rows alone while the file holds only
// this product; with or without tag filters they must equal the documented join, before and after
// a row of another product arrives, and after a removal.
TEST_F (PresetSearchTest, TagCountsWithoutTextEqualTheDocumentedJoin)
{
    const auto documented = [this] (const std::vector<std::string>& tags)
    {
        std::string sql = "SELECT t.tag, COUNT(*) AS n FROM preset_tags t JOIN (SELECT p.id AS id FROM presets p"
                          " WHERE p.product = 'vela-distortion'";

        for (std::size_t i = 0; i < tags.size(); ++i)
            sql += " AND p.id IN (SELECT preset_id FROM preset_tags WHERE tag = ? COLLATE NOCASE)";

        auto statement = db.prepare (
            sql + ") m ON m.id = t.preset_id GROUP BY t.tag COLLATE NOCASE ORDER BY t.tag COLLATE NOCASE ASC");

        for (std::size_t i = 0; i < tags.size(); ++i)
            statement.bind (static_cast<int> (i + 1), std::string_view (tags[i]));

        std::vector<std::pair<std::string, std::int64_t>> counts;
        while (statement.step())
            counts.emplace_back (statement.text (0), statement.int64 (1));
        return counts;
    };
    const auto expectCountsAsDocumented = [&] (const char* when)
    {
        for (const auto& tags : std::vector<std::vector<std::string>> { {}, { "BASS" }, { "bass", "dirty" }, { "Zither" } })
        {
            PresetQuery query;
            query.tags = tags;
            std::vector<std::pair<std::string, std::int64_t>> counts;

            for (const auto& count : search.tagCounts (query))
                counts.emplace_back (count.tag, count.count);

            EXPECT_EQ (counts, documented (tags)) << when << ", " << tags.size() << " tags";
        }
    };

    add (row ("One", { "bass", "Dirty" }));
    add (row ("Two", { "Bass", "Lead" }));
    add (row ("Three", { "BASS", "dirty" }, {}, true));
    expectCountsAsDocumented ("one product");
    EXPECT_EQ (search.tagCounts ({}).size(), 3u);

    auto foreign = row ("Theirs", { "Bass", "Zither" });
    foreign.product = "other-plugin";
    add (foreign);
    expectCountsAsDocumented ("two products");
    EXPECT_EQ (search.tagCounts ({}).size(), 3u);

    EXPECT_TRUE (store.remove (row ("Two").path));
    expectCountsAsDocumented ("after a removal");
}
namespace
{
PresetQuery pageQuery (const char* text, std::vector<std::string> tags, PresetSource source, int limit, int offset)
{
    PresetQuery query;
    query.text = text;
    query.tags = std::move (tags);
    query.source = source;
    query.limit = limit;
    query.offset = offset;
    return query;
}

// What a query's text stands for, and the favourites' paths when it keeps only those.
struct Filters
{
    std::vector<std::string> terms;
    std::vector<std::string> authors;
    std::optional<std::vector<std::string>> favourites;
};

// The documented query of a search on the plain table, spelled out without any shortcut: per term
// three LIKE conditions, every tag as a subquery, every author as the start of the author's normal
// form, the favourites as a list of paths, and the ranking as six ORDER BY keys.
std::vector<std::int64_t> referenceSearchIds (Database& db, const PresetQuery& query, const Filters& filters)
{
    const auto& terms = filters.terms;
    const auto tags = PresetStore::cleanTags (query.tags);
    std::string sql = "SELECT p.id FROM presets p WHERE p.product = 'vela-distortion'";

    for (std::size_t i = 0; i < terms.size(); ++i)
        sql += " AND (p.name_norm LIKE ? OR p.author_norm LIKE ? OR p.tags_norm LIKE ?)";

    for (std::size_t i = 0; i < tags.size(); ++i)
        sql += " AND p.id IN (SELECT preset_id FROM preset_tags WHERE tag = ? COLLATE NOCASE)";

    for (std::size_t i = 0; i < filters.authors.size(); ++i)
        sql += " AND substr(vela_norm(p.author), 1, length(?)) = ?";

    if (filters.favourites)
    {
        sql += " AND p.path IN (NULL";

        for (std::size_t i = 0; i < filters.favourites->size(); ++i)
            sql += ", ?";

        sql += ")";
    }

    if (query.source != PresetSource::All)
        sql += query.source == PresetSource::Factory ? " AND p.is_factory = 1" : " AND p.is_factory = 0";

    sql += " ORDER BY ";

    if (! terms.empty())
    {
        std::string nameHits, authorHits;

        for (std::size_t i = 0; i < terms.size(); ++i)
        {
            nameHits += (i == 0 ? "" : " + ") + std::string ("(instr(p.name_norm, ?) > 0)");
            authorHits += (i == 0 ? "" : " + ") + std::string ("(instr(p.author_norm, ?) > 0)");
        }

        sql += "(instr(p.name_norm, ?) = 1) DESC, (instr(p.name_norm, ?) > 0) DESC, (" + nameHits + ") DESC, (" + authorHits
               + ") DESC, ";
    }

    sql += "p.is_factory ASC, p.name COLLATE NOCASE ASC, p.path ASC LIMIT ? OFFSET ?";

    auto statement = db.prepare (sql);
    int index = 1;

    for (const auto& term : terms)
        for (int column = 0; column < 3; ++column)
            statement.bind (index++, std::string_view ("%" + term + "%"));

    for (const auto& tag : tags)
        statement.bind (index++, std::string_view (tag));

    for (const auto& author : filters.authors)
        for (int pass = 0; pass < 2; ++pass)
            statement.bind (index++, std::string_view (author));

    for (const auto& path : filters.favourites.value_or (std::vector<std::string>()))
        statement.bind (index++, std::string_view (path));

    if (! terms.empty())
    {
        std::string whole;

        for (const auto& term : terms)
            whole += term;

        for (int pass = 0; pass < 2; ++pass)
            statement.bind (index++, std::string_view (whole));

        for (int pass = 0; pass < 2; ++pass)
            for (const auto& term : terms)
                statement.bind (index++, std::string_view (term));
    }

    statement.bind (index++, std::int64_t { std::max (query.limit, 0) });
    statement.bind (index, std::int64_t { std::max (query.offset, 0) });

    std::vector<std::int64_t> ids;

    while (statement.step())
        ids.push_back (statement.int64 (0));

    EXPECT_TRUE (statement.valid()) << db.lastError();
    return ids;
}

// The documented query of a text without author filters.
std::vector<std::int64_t> referenceSearchIds (Database& db, const PresetQuery& query)
{
    return referenceSearchIds (db, query, { splitAndNormalizeTerms (query.text), {}, std::nullopt });
}
} // namespace

// Names, authors and tags drawn from a small vocabulary (case variants, a non-ASCII word, equal
// names under different paths, rows of another product) so that every ranking key and tie-break
// decides somewhere; every query must give exactly the rows and order of the documented SQL.
TEST_F (PresetSearchTest, SearchMatchesTheDocumentedQueryRowForRow)
{
    addVocabularyRows();

    for (const char* text : { "", "w", "W", "ta", "tape", "warm", "warm ta", "ta warm", "tape echo",
                              "\xC3\x89"
                              "c",
                              "\xC3\x89"
                              "cho",
                              "watA", "zzz", "a", "warm warm", "\xC3",
                              "\x89"
                              "c",
                              "ta\x89" })
        for (const auto& tags : std::vector<std::vector<std::string>> { {}, { "BASS" }, { "bass", "lead" } })
            for (const auto source : { PresetSource::All, PresetSource::User, PresetSource::Factory })
                for (const auto& [limit, offset] : std::vector<std::pair<int, int>> { { 500, 0 }, { 7, 3 }, { 5, 40 } })
                {
                    const auto query = pageQuery (text, tags, source, limit, offset);
                    std::vector<std::int64_t> ids;

                    for (const auto& found : search.search (query))
                    {
                        ids.push_back (found.id);

                        // Every returned row carries its own columns and tags.
                        const auto stored = store.byPath (found.path);
                        ASSERT_TRUE (stored.has_value());
                        EXPECT_EQ (found.id, stored->id);
                        EXPECT_EQ (found.name, stored->name);
                        EXPECT_EQ (found.author, stored->author);
                        EXPECT_EQ (found.isFactory, stored->isFactory);
                        EXPECT_EQ (found.tags, stored->tags);
                    }

                    ASSERT_EQ (ids, referenceSearchIds (db, query))
                        << "text '" << text << "', " << tags.size() << " tags, source " << static_cast<int> (source) << ", limit "
                        << limit << ", offset " << offset;
                }
}

// A search that reads every row turns away rows that can no longer reach the page, and one
// without text reads user presets first; every page, wherever it starts and ends among equal
// ranking keys or around the last user preset, must still be the documented one.
TEST_F (PresetSearchTest, EveryPageOfAFullRankingIsTheDocumentedPage)
{
    addVocabularyRows();

    auto userCount = db.prepare ("SELECT COUNT(*) FROM presets WHERE product = 'vela-distortion' AND is_factory = 0");
    ASSERT_TRUE (userCount.step());
    const auto lastUserOffset = static_cast<int> (userCount.int64 (0));

    for (int offset = lastUserOffset - 10; offset <= lastUserOffset + 2; ++offset)
        for (const int limit : { 1, 5, 8 })
        {
            const auto query = pageQuery ("", {}, PresetSource::All, limit, offset);
            ASSERT_EQ (searchIds (query), referenceSearchIds (db, query)) << "no text, limit " << limit << ", offset " << offset;
        }

    for (const char* text : { "a", "ta", "w", "ta a" })
        for (const auto source : { PresetSource::All, PresetSource::Factory })
            for (int offset = 0; offset <= 40; ++offset)
                for (const int limit : { 1, 2, 3, 5, 8 })
                {
                    const auto query = pageQuery (text, {}, source, limit, offset);
                    ASSERT_EQ (searchIds (query), referenceSearchIds (db, query))
                        << "text '" << text << "', source " << static_cast<int> (source) << ", limit " << limit << ", offset "
                        << offset;
                }
}

// A search of hundreds of words (SQLite allows a function call 127 arguments) gives the
// documented rows: repeated short words on the plain table, distinct long ones through the
// trigram index, with and without a row that holds every word.
TEST_F (PresetSearchTest, SearchesOfHundredsOfWordsGiveTheDocumentedRows)
{
    addVocabularyRows();

    std::string repeated, distinct;
    std::vector<std::string> everyWord;

    for (int i = 0; i < 300; ++i)
    {
        repeated += (i % 2 == 0 ? "warm " : "Ta ");
        everyWord.push_back ("word" + std::to_string (1000 + i));
        distinct += everyWord.back() + " ";
    }

    for (const bool withRowOfEveryWord : { false, true })
    {
        if (withRowOfEveryWord)
            add (row ("Every Word", everyWord));

        for (const auto& text : { repeated, distinct })
            for (const auto source : { PresetSource::All, PresetSource::Factory })
            {
                auto query = pageQuery (text.c_str(), {}, source, 500, 0);
                const auto expected = referenceSearchIds (db, query);
                ASSERT_EQ (searchIds (query), expected)
                    << "every-word row " << withRowOfEveryWord << ", source " << static_cast<int> (source);
                EXPECT_EQ (expected.empty(), text == distinct && (! withRowOfEveryWord || source == PresetSource::Factory));
            }
    }
}

// A file that holds one product is searched without the product condition; a row of another
// product must bring it back at once, whether it comes through this connection or another one.
TEST_F (PresetSearchTest, SearchesSeeAnotherProductArriveThroughAnyConnection)
{
    for (const char* name : { "Two", "Echo", "Hollow" })
        add (row (name));

    const auto query = pageQuery ("o", {}, PresetSource::All, 2, 0); // begins no name: every row is ranked
    const auto foreignRow = [this]
    {
        auto foreign = row ("Bo"); // would be first on the page
        foreign.path = "/elsewhere/Bo.otherpreset";
        return foreign;
    };

    EXPECT_EQ (searchIds (query), referenceSearchIds (db, query));

    auto foreign = foreignRow();
    foreign.product = "other-plugin";
    add (foreign);
    EXPECT_EQ (searchIds (query), referenceSearchIds (db, query)) << "written through this connection";

    ASSERT_TRUE (db.exec ("DELETE FROM presets WHERE product = 'other-plugin'"));
    EXPECT_EQ (searchIds (query), referenceSearchIds (db, query));

    Database otherConnection;
    ASSERT_TRUE (otherConnection.open (dir.path ("vela.db"), {}));
    PresetStore otherStore (otherConnection, "other-plugin");
    ASSERT_TRUE (otherStore.upsert (foreignRow()));
    EXPECT_EQ (searchIds (query), referenceSearchIds (db, query)) << "committed by another connection";
    EXPECT_EQ (searchIds (query).size(), 2u);
}

namespace
{
struct AuthorCase
{
    std::string text;
    std::vector<std::string> terms;
    std::vector<std::string> authors;
};

// Query texts of the author search, with the words and author names each stands for.
const std::vector<AuthorCase>& authorCases()
{
    static const std::vector<AuthorCase> cases {
        { "by:ada", {}, { "ada" } },
        { "BY:ADA", {}, { "ada" } },
        { "By:Ad", {}, { "ad" } },
        { "by:\"ada l\"", {}, { "adal" } },
        { "by:ada tape", { "tape" }, { "ada" } },
        { "warm  by:mika\tta", { "warm", "ta" }, { "mika" } },
        { "by:\"Mika Tanaka\" echo", { "echo" }, { "mikatanaka" } },
        { "by:\"Mika Ta", {}, { "mikata" } }, // a quote still open while typing
        { "by:\"ada\"tape", { "tape" }, { "ada" } },
        { "by:o'brien", {}, { "obrien" } },
        { "by:\"O'B\"", {}, { "ob" } },
        { "by:100%\"pure\"", {}, { "100pure" } },
        { "by:dj_", {}, { "dj" } },
        { "by:50%_", {}, { "50" } },
        { "by:\xC3\xBCnal", {}, { "\xC3\xBCnal" } }, // letters beyond ASCII keep their case
        { "by:ada by:adam", {}, { "ada", "adam" } },
        { "by:zzz", {}, { "zzz" } },
        { "by:tanaka", {}, { "tanaka" } }, // inside an author's name, not at its start
        { "by:snake off", { "off" }, { "snake" } },
        { "by:%", {}, {} },
        { "by:_ wa", { "wa" }, {} },
        { "by:", {}, {} },
        { "by: ada", { "ada" }, {} },
        { "by:\"\"", {}, {} },
        { "lullaby:ada", { "lullabyada" }, {} },
        { "\"by:ada\"", { "byada" }, {} },
        { "b:ada", { "bada" }, {} },
    };
    return cases;
}

// Tag counts with each tag in lower case, as tags that differ only in case count together.
using TagTally = std::map<std::string, std::int64_t>;

TagTally tallyOf (const std::vector<TagCount>& counts)
{
    TagTally tally;
    for (const auto& count : counts)
        tally[asciiLower (count.tag)] += count.count;
    return tally;
}

TagTally tallyOfRows (PresetStore& store, const std::vector<std::int64_t>& ids)
{
    TagTally tally;
    for (const auto& row : store.rowsOfIds (ids))
        for (const auto& tag : row.tags)
            ++tally[asciiLower (tag)];
    return tally;
}

} // namespace

// The vocabulary rows, and rows whose authors hold quotes, "%", "_", case variants, names that
// start other names and letters beyond ASCII.
class PresetFilterTest : public vela::db::test::PresetStoreFixture
{
protected:
    void addAuthorRows()
    {
        addVocabularyRows();
        const std::vector<std::string> authors {
            "O'Brien",     "100% \"Pure\" Noise", "dj_snake", "DJ Snake",     "50%_off", "50 Off",
            "\xC3\x9Cnal", "\xC3\xBCnal",         "Adam",     "ada lovelace", "Ad",      "ADA"
        };
        const std::vector<std::string> names { "Warm", "Tape Echo", "Fuzz", "Ta", "Wa-Ta" };
        const std::vector<std::vector<std::string>> tags { { "Bass" }, { "Lead", "bass" }, {} };

        for (std::size_t i = 0; i < authors.size() * names.size(); ++i)
        {
            auto r = row (names[i % names.size()], tags[i % tags.size()], authors[i / names.size()], i % 3 == 0);
            r.path = r.root + "/by-" + std::to_string (i) + ".veladistortionpreset";
            add (r);
        }
    }
};

// "by:name" keeps the presets whose author's normal form starts with the name's, alone and
// with words, tags, sources and pages: every query must give exactly the rows and order of the
// documented SQL, and the tag counts of exactly those rows.
TEST_F (PresetFilterTest, AuthorSearchGivesTheRowsOfTheDirectQuery)
{
    addAuthorRows();

    for (const auto& c : authorCases())
    {
        const auto parsed = parseSearchText (c.text);
        ASSERT_EQ (parsed.terms, c.terms) << c.text;
        ASSERT_EQ (parsed.authors, c.authors) << c.text;

        for (const auto& tags : std::vector<std::vector<std::string>> { {}, { "BASS" } })
            for (const auto source : { PresetSource::All, PresetSource::Factory })
                for (const auto& [limit, offset] : std::vector<std::pair<int, int>> { { 500, 0 }, { 3, 2 } })
                {
                    const auto query = pageQuery (c.text.c_str(), tags, source, limit, offset);
                    const auto expected = referenceSearchIds (db, query, { c.terms, c.authors, std::nullopt });
                    ASSERT_EQ (searchIds (query), expected) << "text '" << c.text << "', " << tags.size() << " tags, source "
                                                            << static_cast<int> (source) << ", limit " << limit;

                    if (limit == 500)
                        EXPECT_EQ (tallyOf (search.tagCounts (query)), tallyOfRows (store, expected)) << c.text;
                }
    }

    EXPECT_FALSE (searchIds (textQuery ("by:ada")).empty());
    EXPECT_TRUE (searchIds (textQuery ("by:zzz")).empty());
}

// Favourites are paths in a table of the connection: only those rows, with words, authors,
// tags, sources and pages as documented; paths of no row or of another product add nothing.
TEST_F (PresetFilterTest, FavouritesOnlyGivesTheRowsOfTheDirectQuery)
{
    addAuthorRows();
    std::vector<std::string> favourites { "/presets/nowhere.veladistortionpreset" };

    {
        auto statement = db.prepare ("SELECT path FROM presets ORDER BY id");
        for (int i = 0; statement.step(); ++i)
            if (i % 7 == 0)
                favourites.push_back (statement.text (0));
    }

    ASSERT_TRUE (store.setFavouritePaths (favourites)) << store.lastError();
    ASSERT_TRUE (store.setFavouritePaths (favourites)) << "replaces the set";

    for (const char* text : { "", "w", "ta", "tape", "warm ta", "by:ada", "by:dj ta", "zzz" })
        for (const auto& tags : std::vector<std::vector<std::string>> { {}, { "BASS" }, { "bass", "lead" } })
            for (const auto source : { PresetSource::All, PresetSource::User, PresetSource::Factory })
                for (const auto& [limit, offset] : std::vector<std::pair<int, int>> { { 500, 0 }, { 4, 3 } })
                {
                    auto query = pageQuery (text, tags, source, limit, offset);
                    query.favouritesOnly = true;
                    const auto parsed = parseSearchText (text);
                    const auto expected = referenceSearchIds (db, query, { parsed.terms, parsed.authors, favourites });
                    ASSERT_EQ (searchIds (query), expected) << "text '" << text << "', " << tags.size() << " tags, source "
                                                            << static_cast<int> (source) << ", limit " << limit;

                    if (limit == 500)
                        EXPECT_EQ (tallyOf (search.tagCounts (query)), tallyOfRows (store, expected)) << text;
                }

    auto everything = pageQuery ("", {}, PresetSource::All, 5000, 0);
    everything.favouritesOnly = true;
    EXPECT_EQ (
        searchIds (everything).size(),
        favourites.size() - 1
            - static_cast<std::size_t> (scalar ("SELECT COUNT(*) FROM presets WHERE product <> 'vela-distortion' AND path IN "
                                                "(SELECT path FROM temp.favourite_paths)")));

    ASSERT_TRUE (store.setFavouritePaths ({}));
    EXPECT_TRUE (searchIds (everything).empty());
}
