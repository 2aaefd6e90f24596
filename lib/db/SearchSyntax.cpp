/*
 * Splits a query into plain words and "by:" author filters in a single left-to-right scan. Plain
 * words are gathered into one buffer and normalised at the end by splitAndNormalizeTerms. Each
 * author name is normalised as soon as it is found, so both lists keep the order of the text.
 */
#include "db/SearchSyntax.h"

#include "db/PathText.h"
#include "db/SearchNormalization.h"

namespace vela::db
{

namespace
{
constexpr std::string_view kAuthorPrefix = "by:";

bool startsWithAuthorPrefix (std::string_view word)
{
    // substr clamps to the word's length, so a word shorter than three bytes simply fails the
    // comparison.
    return asciiLower (word.substr (0, kAuthorPrefix.size())) == kAuthorPrefix;
}
} // namespace

SearchText parseSearchText (std::string_view text)
{
    SearchText parsed;
    std::string words;
    std::size_t position = 0;

    while (position < text.size())
    {
        if (isSearchSeparator (text[position]))
        {
            ++position;
            continue;
        }

        auto end = position;

        while (end < text.size() && ! isSearchSeparator (text[end]))
            ++end;

        if (! startsWithAuthorPrefix (text.substr (position, end - position)))
        {
            // Each plain word is followed by a blank, so the final split sees the same word
            // boundaries.
            words.append (text.substr (position, end - position)).push_back (' ');
            position = end;
            continue;
        }

        auto nameStart = position + kAuthorPrefix.size();

        // For "by:" alone, nameStart equals end, so the name is empty and is dropped below.
        if (nameStart < text.size() && text[nameStart] == '"')
        {
            ++nameStart;
            const auto quote = text.find ('"', nameStart);
            // A quoted name may cross whitespace. Without a closing quote it runs to the end of
            // the text; with one, scanning resumes just past the quote.
            end = quote == std::string_view::npos ? text.size() : quote;
            position = quote == std::string_view::npos ? text.size() : quote + 1;
        }
        else
        {
            position = end;
        }

        if (auto author = normalizeForSearch (text.substr (nameStart, end - nameStart)); ! author.empty())
            parsed.authors.push_back (std::move (author));
    }

    parsed.terms = splitAndNormalizeTerms (words);
    return parsed;
}

} // namespace vela::db
