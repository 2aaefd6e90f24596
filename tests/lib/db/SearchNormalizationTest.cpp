/*
 * Checks how search text is folded: `normalizeForSearch` keeps ASCII letters and digits,
 * lowercased, and passes bytes of 0x80 and above through untouched. `splitAndNormalizeTerms`
 * splits at whitespace, then folds each piece and drops any that fold to nothing.
 * `termsUseFullTextIndex` decides from the terms' byte lengths.
 */
#include "db/SearchNormalization.h"

#include <gtest/gtest.h>

using namespace vela::db;

TEST (SearchNormalization, NormalFormKeepsOnlyLowerCaseAsciiAlnumAndRawUtf8)
{
    // Only ASCII is lowered, so the two-byte "Ü" and "Ä" stay as they are.
    const std::pair<std::string, std::string> cases[] = {
        { "", "" },
        { "---", "" },
        { "    ", "" },
        { "Tape-Echo 2.0!", "tapeecho20" },
        { "Big-Fuzz", "bigfuzz" },
        { "big fuzz", "bigfuzz" },
        { "BIGFUZZ", "bigfuzz" },
        { "a_b%c&d/e'f.g\t\n\x01", "abcdefg" },
        { "\xC3\x9C"
          "n\xC3\xAF"
          "code \xC3\x84",
          "\xC3\x9C"
          "n\xC3\xAF"
          "code\xC3\x84" },
    };

    for (const auto& [input, expected] : cases)
        EXPECT_EQ (normalizeForSearch (input), expected) << input;
}

TEST (SearchNormalization, TermsSplitAtWhitespaceAndDecideTheIndex)
{
    using Terms = std::vector<std::string>;

    EXPECT_EQ (splitAndNormalizeTerms ("  lo-fi   tape "), (Terms { "lofi", "tape" }));
    EXPECT_EQ (splitAndNormalizeTerms ("a b"), (Terms { "a", "b" }));
    // Repeated terms are kept, not merged.
    EXPECT_EQ (splitAndNormalizeTerms ("fuzz fuzz"), (Terms { "fuzz", "fuzz" }));
    // A hyphen is dropped by folding rather than splitting the term.
    EXPECT_EQ (splitAndNormalizeTerms ("big-fuzz"), (Terms { "bigfuzz" }));
    EXPECT_EQ (splitAndNormalizeTerms ("big\tfuzz\r\n\v\f"), (Terms { "big", "fuzz" }));
    EXPECT_TRUE (splitAndNormalizeTerms ("--").empty());
    EXPECT_TRUE (splitAndNormalizeTerms ("").empty());

    // In these cases the index is used only for a non-empty list where every term is at least
    // three bytes; "ta" and single letters rule it out.
    EXPECT_TRUE (termsUseFullTextIndex ({ "lofi", "tape" }));
    EXPECT_FALSE (termsUseFullTextIndex ({ "a", "b" }));
    EXPECT_FALSE (termsUseFullTextIndex ({ "tape", "ta" }));
    EXPECT_FALSE (termsUseFullTextIndex ({}));
    EXPECT_TRUE (termsUseFullTextIndex ({ "\xC3\xA9x" })); // one accented letter is two bytes
}
