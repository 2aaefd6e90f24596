/*
 * Turns raw text into the form that preset search compares: lower-case ASCII letters and digits,
 * with high bytes kept. It also splits a query at ASCII whitespace into such terms and decides
 * whether a list of terms can use the trigram index. splitAndNormalizeTerms relies on
 * isSearchSeparator and normalizeForSearch, and its output is what termsUseFullTextIndex checks.
 */
#include "db/SearchNormalization.h"

#include "text/Ascii.h"

namespace vela::db
{

bool isSearchSeparator (char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string normalizeForSearch (std::string_view text)
{
    std::string result;
    result.reserve (text.size());

    for (const char c : text)
    {
        const auto lower = vela::text::asciiLower (c);

        // For example "Mika-Tanaka!" gives "mikatanaka". Every byte of a multi-byte UTF-8 sequence
        // has its high bit set, so such sequences pass through whole.
        if (static_cast<unsigned char> (c) >= 0x80 || (lower >= '0' && lower <= '9') || (lower >= 'a' && lower <= 'z'))
            result.push_back (lower);
    }

    return result;
}

std::vector<std::string> splitAndNormalizeTerms (std::string_view query)
{
    std::vector<std::string> terms;
    std::size_t position = 0;

    while (position < query.size())
    {
        while (position < query.size() && isSearchSeparator (query[position]))
            ++position;

        const auto start = position;

        while (position < query.size() && ! isSearchSeparator (query[position]))
            ++position;

        // A piece of punctuation alone, such as "--", normalises to nothing and is dropped.
        if (position > start)
            if (auto term = normalizeForSearch (query.substr (start, position - start)); ! term.empty())
                terms.push_back (std::move (term));
    }

    return terms;
}

bool termsUseFullTextIndex (const std::vector<std::string>& terms)
{
    if (terms.empty())
        return false;

    for (const auto& term : terms)
        if (term.size() < kMinIndexedTermBytes)
            return false;

    return true;
}

} // namespace vela::db
