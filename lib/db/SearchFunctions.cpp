#include "db/SearchFunctions.h"

#include "text/Utf8.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace vela::db
{

namespace
{
// Rank of the whole query in the name, name misses, author misses, source: the key is their
// mixed-radix number, so that keys sort as those four keys do one after the other.
std::int64_t searchKey (int wholeRank, std::int64_t termCount, std::int64_t nameHits, std::int64_t authorHits, bool isFactory)
{
    const auto radix = termCount + 1;
    return ((wholeRank * radix + (termCount - nameHits)) * radix + (termCount - authorHits)) * 2 + (isFactory ? 1 : 0);
}

std::int64_t searchKeyCount (std::size_t termCount)
{
    const auto terms = static_cast<std::int64_t> (termCount);
    return searchKey (2, terms, 0, 0, true) + 1;
}

// A value's whole UTF-8 text, as instr() reads it; a null view for NULL.
std::string_view wholeText (sqlite3_value* value)
{
    const auto* text = sqlite3_value_text (value);

    if (text == nullptr)
        return {};

    return { reinterpret_cast<const char*> (text), static_cast<std::size_t> (sqlite3_value_bytes (value)) };
}

// Where instr(haystack, needle) finds the needle on text, as a byte offset; npos when absent.
// instr() tries the start and then every byte that does not continue a UTF-8 character.
std::size_t instrOffset (std::string_view haystack, std::string_view needle)
{
    for (auto at = haystack.find (needle); at != std::string_view::npos; at = haystack.find (needle, at + 1))
        if (at == 0 || ! text::isContinuationByte (haystack[at]))
            return at;

    return std::string_view::npos;
}

// The rank of instr()'s result: 0 at the start, 1 later, 2 absent.
int instrRank (std::size_t offset)
{
    return offset == 0 ? 0 : (offset == std::string_view::npos ? 2 : 1);
}

unsigned char foldAscii (unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char> (c | 0x20) : c;
}

bool isPlainAsciiWord (std::string_view word)
{
    return ! word.empty()
           && std::all_of (word.begin(), word.end(),
                           [] (char c)
                           {
                               const auto byte = static_cast<unsigned char> (c);
                               return byte != 0 && byte < 0x80 && c != '%' && c != '_';
                           });
}

// LIKE '%word%' for a plain-ASCII word, as a byte search: ASCII letters match in either case,
// and in any text, even malformed UTF-8, the ASCII characters are exactly the ASCII bytes. LIKE
// reads a text up to its first NUL, so the search ends there.
bool isLikeAsciiWord (std::string_view text, std::string_view word)
{
    const auto first = foldAscii (static_cast<unsigned char> (word.front()));
    const auto firstMask = static_cast<unsigned char> (
        first >= 'a' && first <= 'z' ? 0x20 : 0); // c | 0x20 folds only letters onto letters

    for (std::size_t start = 0; start + word.size() <= text.size(); ++start)
    {
        const auto c = static_cast<unsigned char> (text[start]);

        if (c == 0)
            return false;

        if ((c | firstMask) != first)
            continue;

        std::size_t matched = 1;

        while (matched < word.size()
               && foldAscii (static_cast<unsigned char> (text[start + matched]))
                      == foldAscii (static_cast<unsigned char> (word[matched])))
            ++matched;

        if (matched == word.size())
            return true;
    }

    return false;
}

// True when any of the texts (null views for NULL) is LIKE '%term%'. A plain-ASCII term takes
// the byte search; every other term goes through SQLite's own LIKE comparison, on the texts and
// the pattern as LIKE reads them: up to the first NUL.
bool anyIsLikeTerm (std::string_view term, const std::array<std::string_view, 3>& texts)
{
    if (isPlainAsciiWord (term))
        return std::any_of (texts.begin(), texts.end(), [term] (std::string_view text) { return isLikeAsciiWord (text, term); });

    thread_local std::string pattern;
    pattern.assign ("%").append (term).append ("%");

    // Every text from sqlite3_value_text() ends in a NUL, so its data is a C string.
    return std::any_of (texts.begin(), texts.end(),
                        [] (std::string_view text)
                        { return text.data() != nullptr && sqlite3_strlike (pattern.c_str(), text.data(), 0) == 0; });
}

// The terms of an encodeSearchTerms text into @p terms (views into @p encoded); false when the
// text is not such an encoding.
bool decodeSearchTerms (std::string_view encoded, std::vector<std::string_view>& terms)
{
    terms.clear();

    while (! encoded.empty())
    {
        std::size_t length = 0, digits = 0;

        for (; digits < encoded.size() && encoded[digits] >= '0' && encoded[digits] <= '9'; ++digits)
        {
            if (length > encoded.size())
                return false;

            length = length * 10 + static_cast<std::size_t> (encoded[digits] - '0');
        }

        if (digits == 0 || digits >= encoded.size() || encoded[digits] != ':' || length > encoded.size() - digits - 1)
            return false;

        terms.push_back (encoded.substr (digits + 1, length));
        encoded.remove_prefix (digits + 1 + length);
    }

    return true;
}

// A value's bytes as they are stored, for a text or a blob; a null view for NULL.
std::string_view rawBytes (sqlite3_value* value)
{
    const auto* bytes = static_cast<const char*> (sqlite3_value_blob (value));
    const auto size = static_cast<std::size_t> (sqlite3_value_bytes (value));
    return bytes == nullptr ? std::string_view() : std::string_view (bytes, size);
}

void searchKeyFunction (sqlite3_context* context, int argumentCount, sqlite3_value** arguments)
{
    constexpr int kArguments = 7; // gate, whole, terms, the three texts, is_factory
    thread_local std::vector<std::string_view> terms;

    if (argumentCount != kArguments || sqlite3_value_type (arguments[1]) == SQLITE_NULL
        || sqlite3_value_type (arguments[2]) == SQLITE_NULL || ! decodeSearchTerms (rawBytes (arguments[2]), terms)
        || terms.empty())
    {
        sqlite3_result_null (context);
        return;
    }

    const auto termCount = static_cast<std::int64_t> (terms.size());
    auto* const gate = static_cast<SearchPageGate*> (sqlite3_value_pointer (arguments[0], SearchPageGate::kPointerType));
    auto* const* const columns = arguments + 3;

    const std::array<std::string_view, 3> texts { wholeText (columns[0]), wholeText (columns[1]), wholeText (columns[2]) };

    for (const auto term : terms)
        if (! anyIsLikeTerm (term, texts))
        {
            sqlite3_result_null (context);
            return;
        }

    // The columns are NOT NULL; a NULL name or author would read as an empty text here.
    const auto whole = wholeText (arguments[1]);
    const auto& name = texts[0];
    const auto& author = texts[1];
    const auto wholeInName = instrOffset (name, whole);
    std::int64_t nameHits = 0, authorHits = 0;

    for (const auto term : terms)
    {
        const auto inName = termCount == 1 && term == whole ? wholeInName : instrOffset (name, term);
        nameHits += inName != std::string_view::npos ? 1 : 0;
        authorHits += instrOffset (author, term) != std::string_view::npos ? 1 : 0;
    }

    const auto key = searchKey (instrRank (wholeInName), termCount, nameHits, authorHits, sqlite3_value_int64 (columns[3]) != 0);

    if (gate != nullptr && ! gate->admit (key))
        sqlite3_result_null (context);
    else
        sqlite3_result_int64 (context, key);
}
} // namespace

bool registerSearchFunctions (sqlite3* connection)
{
    // Not deterministic: with a gate, the same row may give a key or NULL.
    return sqlite3_create_function_v2 (connection, "vela_search_key", 7, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr,
                                       searchKeyFunction, nullptr, nullptr, nullptr)
           == SQLITE_OK;
}

std::string encodeSearchTerms (const std::vector<std::string>& terms)
{
    std::string encoded;

    for (const auto& term : terms)
        encoded.append (std::to_string (term.size())).append (":").append (term);

    return encoded;
}

//==============================================================================
SearchPageGate::SearchPageGate (std::int64_t rowsNeeded, std::size_t termCount)
    : needed (std::max<std::int64_t> (rowsNeeded, 1)),
      countOfKey (static_cast<std::size_t> (searchKeyCount (std::clamp<std::size_t> (termCount, 1, kMaxTermCount))), 0),
      threshold (static_cast<std::int64_t> (countOfKey.size()) - 1)
{}

bool SearchPageGate::admit (std::int64_t key)
{
    const bool pageFilled = countUpToThreshold >= needed;

    // Keys outside this gate's range are never counted; one above it is dropped only behind a
    // filled page, one below it never.
    if (key < 0)
        return true;

    if (key >= static_cast<std::int64_t> (countOfKey.size()))
        return ! pageFilled;

    if (pageFilled && key > threshold)
        return false;

    ++countOfKey[static_cast<std::size_t> (key)];
    ++countUpToThreshold;

    // Lower the threshold while the rows below it alone fill the page.
    while (threshold > 0 && countUpToThreshold - countOfKey[static_cast<std::size_t> (threshold)] >= needed)
        countUpToThreshold -= countOfKey[static_cast<std::size_t> (threshold--)];

    return true;
}

} // namespace vela::db
