#include "db/Database.h"
#include "db/SearchFunctions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vela::db;

namespace
{
// Terms and texts where LIKE and instr() part ways with a naive byte search: case variants,
// non-ASCII and malformed UTF-8, a NUL inside a text or a term, wildcards inside a term.
const std::vector<std::string> kTerms { "ta",
                                        "TA",
                                        "w",
                                        "tape",
                                        "\xC3\x89",
                                        "\xC3",
                                        "\x89"
                                        "c",
                                        "\x89",
                                        "t_p",
                                        "%",
                                        "x'y",
                                        std::string ("a\0t", 3) };
const std::vector<std::string> kTexts { "",
                                        "ta",
                                        "Tape Echo",
                                        "lukewarm",
                                        "TAPE",
                                        "\xC3\x89"
                                        "cho",
                                        "\xC3\xA9"
                                        "cho",
                                        "a\xC3ta",
                                        "\xC3\x89\x89"
                                        "cta",
                                        "\x80ta\xFF",
                                        "typo",
                                        "x'y",
                                        "tap",
                                        std::string ("ab\0ta", 5),
                                        std::string ("a\0ta", 4) };
} // namespace

// A row matches exactly when the term is LIKE '%term%' in one of the three texts, on the byte
// search for plain-ASCII terms and on SQLite's own LIKE for the rest.
TEST (SearchFunctions, KeyIsNullExactlyWhenNoTextIsLikeTheTerm)
{
    Database db;
    ASSERT_TRUE (db.openMemory ({}));

    for (const auto& term : kTerms)
        for (const auto& text : kTexts)
            for (const auto& other : { std::string ("zz"), std::string ("TA") })
            {
                auto statement = db.prepare ("SELECT vela_search_key(NULL, ?1, ?4, ?2, NULL, ?3, 0) IS NOT NULL,"
                                             " (?2 LIKE '%' || ?1 || '%') OR (?3 LIKE '%' || ?1 || '%')");
                statement.bind (1, std::string_view (term)).bind (2, std::string_view (text)).bind (3, std::string_view (other));
                statement.bind (4, std::string_view (encodeSearchTerms ({ term })));
                ASSERT_TRUE (statement.step()) << db.lastError();
                EXPECT_EQ (statement.int64 (0), statement.int64 (1)) << "term '" << term << "', text '" << text << "'";
            }
}

// The key orders rows as the ranking's instr() keys do, one after the other: where the whole
// query stands in the name, then name hits, then author hits (both descending), then the source.
TEST (SearchFunctions, KeySortsAsTheInstrRankingKeys)
{
    Database db;
    ASSERT_TRUE (db.openMemory ({}));
    ASSERT_TRUE (db.exec ("CREATE TABLE r (name TEXT, author TEXT, factory INTEGER)"));

    for (const auto& name : kTexts)
        for (const auto& author : { std::string ("ta"),
                                    std::string ("\x80"
                                                 "ta"),
                                    std::string ("mika tanaka"), std::string() })
            for (const int factory : { 0, 1 })
                db.prepare ("INSERT INTO r VALUES (?, ?, ?)")
                    .bind (1, std::string_view (name))
                    .bind (2, std::string_view (author))
                    .bind (3, std::int64_t { factory })
                    .execute();

    for (const auto& terms : std::vector<std::vector<std::string>> { { "ta" },
                                                                     { "\x89"
                                                                       "c" },
                                                                     { "\xC3" },
                                                                     { "ta", "a" },
                                                                     { "a", "ta", "\xC3\x89" } })
    {
        // Every row matches through its tags text, which holds every term.
        std::string whole, tags, nameHits, authorHits;

        for (const auto& term : terms)
        {
            whole += term;
            tags += term + " ";
            nameHits += " + (instr(name, ?) > 0)";
            authorHits += " + (instr(author, ?) > 0)";
        }

        // Rows the key places after one another must come in the same order under the instr keys.
        const auto idsInOrder = [&db] (const std::string& orderBy, const std::vector<std::string>& parameters)
        {
            auto statement = db.prepare ("SELECT rowid FROM r ORDER BY " + orderBy + ", rowid");

            for (std::size_t i = 0; i < parameters.size(); ++i)
                statement.bind (static_cast<int> (i + 1), std::string_view (parameters[i]));

            std::vector<std::int64_t> ids;

            while (statement.step())
                ids.push_back (statement.int64 (0));

            EXPECT_TRUE (statement.valid()) << db.lastError();
            return ids;
        };

        const std::vector<std::string> keyParameters { whole, encodeSearchTerms (terms), tags };
        auto instrParameters = terms;
        instrParameters.insert (instrParameters.end(), terms.begin(), terms.end());
        instrParameters.insert (instrParameters.begin(), whole);

        const auto byKey = idsInOrder ("vela_search_key(NULL, ?, ?, name, author, ?, factory)", keyParameters);
        EXPECT_EQ (byKey.size(), 120u);
        EXPECT_EQ (byKey, idsInOrder ("CASE instr(name, ?) WHEN 1 THEN 0 WHEN 0 THEN 2 ELSE 1 END, (0" + nameHits + ") DESC, (0"
                                          + authorHits + ") DESC, factory",
                                      instrParameters))
            << "terms starting '" << terms.front() << "'";
    }
}

// The terms travel as one encoded argument; a malformed one, or one without terms, matches nothing.
TEST (SearchFunctions, TermsDecodeWhateverTheirBytesAndMalformedTermsMatchNothing)
{
    Database db;
    ASSERT_TRUE (db.openMemory ({}));

    const auto key = [&db] (std::string_view encoded)
    {
        auto statement = db.prepare ("SELECT vela_search_key(NULL, 'ta', ?, 'tape', '', 'x', 0)");
        statement.bind (1, encoded);
        EXPECT_TRUE (statement.step()) << db.lastError();
        return statement.isNull (0) ? std::int64_t { -1 } : statement.int64 (0);
    };

    EXPECT_GE (key (encodeSearchTerms ({ "ta", std::string ("pe\0z", 4) })), 0); // LIKE stops at the NUL: "%pe"
    EXPECT_EQ (key (encodeSearchTerms ({ "ta", "pe" })), key ("2:ta2:pe"));
    EXPECT_EQ (key (encodeSearchTerms ({ "ta", "zz" })), -1);

    for (const char* malformed : { "", "2:t", "ta", "2ta", ":ta", "2:ta1", "99999999999999999999999:ta" })
        EXPECT_EQ (key (malformed), -1) << "'" << malformed << "'";
}

// Once the rows counted fill the page, a row with a key above the page's last key is turned
// away; rows within it still come in, and each lowers the bar when it can.
TEST (SearchFunctions, PageGateTurnsAwayOnlyRowsBehindAFilledPage)
{
    SearchPageGate gate (2, 1);

    struct Step
    {
        std::int64_t key;
        bool admitted;
    };

    for (const auto& [key, admitted] : std::vector<Step> { { 1000, true }, // beyond the keys of one term, page not filled
                                                           { 5, true },
                                                           { 9, true }, // page filled up to key 9
                                                           { 10, false },
                                                           { 1000, false },
                                                           { 9, true }, // ties with the last key may still be in
                                                           { 3, true }, // keys 3 and 5 fill the page: the bar drops to 5
                                                           { 9, false },
                                                           { 5, true },
                                                           { 0, true }, // 0 and 3: the bar drops to 3
                                                           { 5, false },
                                                           { -1, true } })
        EXPECT_EQ (gate.admit (key), admitted) << "key " << key;
}
