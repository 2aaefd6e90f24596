#include "db/SearchNormalization.h"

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
        const auto byte = static_cast<unsigned char> (c);

        if (byte >= 0x80 || (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z'))
            result.push_back (c);
        else if (byte >= 'A' && byte <= 'Z')
            result.push_back (static_cast<char> (byte - 'A' + 'a'));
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
