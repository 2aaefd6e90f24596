/*
 * Checks that bandIndexNamed gives indices 0 to 2 for the three band names in any ASCII letter
 * case, and an empty optional for empty, shortened, lengthened, padded or non-ASCII spellings.
 */
#include "text/BandNames.h"

#include <gtest/gtest.h>

using namespace vela::text;

TEST (BandNames, AcceptsEachNameInAnyAsciiCaseAndNothingElse)
{
    struct Case
    {
        std::string_view name;
        std::optional<std::size_t> index;
    };

    // The name is streamed between quotes, so an empty name or a leading space stays visible in a
    // failure message.
    for (const auto& test : { Case { "low", 0 }, Case { "mid", 1 }, Case { "high", 2 }, Case { "Low", 0 },
                              Case { "MID", 1 }, Case { "hIgH", 2 }, Case { "", std::nullopt },
                              Case { "lo", std::nullopt }, Case { "lows", std::nullopt }, Case { " low", std::nullopt },
                              Case { "middle", std::nullopt }, Case { "hi", std::nullopt },
                              Case { "l\xC3\xB6w", std::nullopt } })
        EXPECT_EQ (bandIndexNamed (test.name), test.index) << '"' << test.name << '"';
}
