/*
 * Tests the two pure functions of VersionRules. parseVersionNumber turns a "year.month.build"
 * version into one comparable integer, or into -1 when the version is invalid. decodeResponse
 * turns a service answer body into the valid versions newer than the running one, highest first.
 * Malformed, unexpected or hostile bodies must give an empty list and must not throw.
 */
#include "update/VersionRules.h"

#include <gtest/gtest.h>

namespace
{

using vela::ui::update::decodeResponse;
using vela::ui::update::parseVersionNumber;

TEST (ParseVersionNumber, AcceptsOnlyYearMonthBuild)
{
    // The number is year × 10^8 + month × 10^6 + build, so 2026.09.170 gives 202609000170.
    EXPECT_EQ (parseVersionNumber ("2026.09.170"), 2026LL * 100000000 + 9 * 1000000 + 170);
    // 2026.10.3 gives 202610000003, which is larger than 2026.09.170 although its build number is
    // smaller.
    EXPECT_EQ (parseVersionNumber ("2026.10.3"), 2026LL * 100000000 + 10 * 1000000 + 3);
    EXPECT_EQ (parseVersionNumber ("0000.00.0"), 0);
    // A build of one billion still parses to a positive number.
    EXPECT_GT (parseVersionNumber ("2026.09.1000000000"), 0);

    // The year must have four digits and the month two. There must be exactly three parts, with no
    // sign, space or letter, and the build must not overflow 64 bits. Even 9223372036854775807,
    // the 64-bit maximum on its own, fails once the year and month are added.
    for (const char* invalid :
         { "2026.9.170", "26.09.170", "2026.09.", "2026.09.170.1", "2026.09", "2026", "", "..", "2026.09.17a", "2026.09.+1",
           "2026.09.-1", " 2026.09.1", "2026.O9.1", "2026.09.99999999999999999999999", "2026.09.9223372036854775807" })
    {
        SCOPED_TRACE (invalid);
        EXPECT_EQ (parseVersionNumber (invalid), -1);
    }
}

TEST (DecodeResponse, KeepsNewerValidVersionsHighestFirst)
{
    // Of the seven entries only two survive. The one equal to the running version, the unparsable
    // one, the one-digit month, the non-object and the numeric version are dropped, and unknown
    // keys are ignored.
    const auto versions = decodeResponse (R"({"success": true, "data": [
        {"version": "2026.09.171", "descriptionTitle": "Fixes"},
        {"version": "2026.09.170"},
        {"version": "2026.10.3", "descriptionTitle": "October", "descriptionBody": "Notes",
         "descriptionVideoLink": "v", "macDownloadUrl": "m", "windowsDownloadUrl": "w",
         "linuxTarballDownloadUrl": "l", "extra": 1},
        {"version": "not a version"},
        {"version": "2026.9.999"},
        "not an object",
        {"version": 2026}
    ]})",
                                          "2026.09.170");
    ASSERT_EQ (versions.size(), 2u);
    EXPECT_EQ (versions[0].version, "2026.10.3");
    EXPECT_EQ (versions[0].descriptionTitle, "October");
    EXPECT_EQ (versions[0].descriptionBody, "Notes");
    EXPECT_EQ (versions[0].descriptionVideoLink, "v");
    EXPECT_EQ (versions[0].macDownloadUrl, "m");
    EXPECT_EQ (versions[0].windowsDownloadUrl, "w");
    EXPECT_EQ (versions[0].linuxTarballDownloadUrl, "l");
    EXPECT_EQ (versions[1].version, "2026.09.171");
    EXPECT_EQ (versions[1].descriptionTitle, "Fixes");
    // A field that is missing reads as an empty string.
    EXPECT_EQ (versions[1].descriptionBody, "");
}

TEST (DecodeResponse, AcceptsASingleVersionObject)
{
    // data may be a single object instead of an array. A field that is not a string reads as
    // empty.
    const auto versions = decodeResponse (R"({"success": true, "data": {"version": "2027.01.1", "descriptionTitle": 5}})",
                                          "2026.09.170");
    ASSERT_EQ (versions.size(), 1u);
    EXPECT_EQ (versions[0].version, "2027.01.1");
    EXPECT_EQ (versions[0].descriptionTitle, "");
}

TEST (DecodeResponse, UnexpectedAnswersOfferNothing)
{
    const std::string newer = R"([{"version": "2027.01.1"}])";
    const char* const current = "2026.09.170";
    // success must be the boolean true, data must be an array or an object, and the body must be
    // one complete JSON object. An unclosed run of 1000 brackets also yields nothing.
    for (const auto& body :
         { R"({"success": false, "data": )" + newer + "}", R"({"success": "true", "data": )" + newer + "}",
           R"({"success": 1, "data": )" + newer + "}", R"({"data": )" + newer + "}", std::string (R"({"success": true})"),
           std::string (R"({"success": true, "data": "2027.01.1"})"), R"([{"success": true, "data": )" + newer + "}]",
           R"({"success": true, "data": )" + newer, std::string (""), std::string (1000, '[') })
    {
        SCOPED_TRACE (body);
        EXPECT_TRUE (decodeResponse (body, current).empty());
    }
    // If the running version itself does not parse, nothing is offered.
    EXPECT_TRUE (decodeResponse (R"({"success": true, "data": )" + newer + "}", "2026.9.170").empty());
}

// An answer is one JSON value: text after it makes the whole answer malformed, white space does not.
TEST (DecodeResponse, TextAfterTheAnswerIsMalformed)
{
    const std::string answer = R"({"success": true, "data": [{"version": "2027.01.1"}]})";
    // Only white space may follow the answer. Any other text, even a single NUL byte or a comma,
    // drops every version.
    const struct
    {
        std::string after;
        std::size_t offered;
    } cases[] = { { " trailing", 0 }, { "x", 0 }, { "\n{}", 0 },   { std::string ("\0", 1), 0 },
                  { ",", 0 },         { "", 1 },  { " \t\r\n", 1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::PrintToString (c.after));
        EXPECT_EQ (decodeResponse (answer + c.after, "2026.09.170").size(), c.offered);
    }
}

TEST (DecodeResponse, HostileNumbersAndNestingNeitherThrowNorRecurseWithoutEnd)
{
    // A number beyond the range of a double reads as null; the answer around it still counts.
    std::vector<vela::ui::update::VersionInfo> offered;
    // The out-of-range number sits in an unrelated key, so the version still counts.
    EXPECT_NO_THROW (
        offered = decodeResponse (R"({"success": true, "extra": 1e999, "data": [{"version": "2027.01.1"}]})", "2026.09.170"));
    EXPECT_EQ (offered.size(), 1u);

    std::string deepObjects;
    // 100000 unclosed nested objects must give an empty result without exhausting the stack.
    for (int level = 0; level < 100000; ++level)
        deepObjects += R"({"a":)";
    EXPECT_TRUE (decodeResponse (deepObjects, "2026.09.170").empty());
}

} // namespace
