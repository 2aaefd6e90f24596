#include "text/Ascii.h"

#include <gtest/gtest.h>

using namespace vela::text;

TEST (Ascii, LowerCasesOnlyAsciiCapitals)
{
    EXPECT_EQ (asciiLower (""), "");
    EXPECT_EQ (asciiLower ("Warm FUZZ @[`{ 09"), "warm fuzz @[`{ 09");
    // UTF-8 stays byte for byte: "ÉCLAT" keeps its É (C3 89), whose second byte is no letter.
    EXPECT_EQ (asciiLower ("\xC3\x89" "CLAT"), "\xC3\x89" "clat");
}

TEST (Ascii, ComparesIgnoringAsciiCaseOnly)
{
    EXPECT_TRUE (equalsIgnoringAsciiCase ("", ""));
    EXPECT_TRUE (equalsIgnoringAsciiCase ("Content-Length", "content-LENGTH"));
    EXPECT_FALSE (equalsIgnoringAsciiCase ("chunked", "chunke"));
    EXPECT_FALSE (equalsIgnoringAsciiCase ("\xC3\xA9", "\xC3\x89")); // é and É differ outside ASCII
    EXPECT_FALSE (equalsIgnoringAsciiCase ("@", "`"));                // 0x40 and 0x60 are no letters
}

TEST (Ascii, TrimsAsciiBlanksAtBothEnds)
{
    struct Case
    {
        std::string_view text, trimmed;
    };

    for (const auto& test : { Case { "", "" }, Case { " \t\r\n", "" }, Case { "bass", "bass" },
                              Case { "\t bass lead \r\n", "bass lead" }, Case { "a", "a" }, Case { "  a", "a" },
                              Case { "\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0" } }) // no-break space is no ASCII blank
        EXPECT_EQ (trimAscii (test.text), test.trimmed) << '"' << test.text << '"';
}
