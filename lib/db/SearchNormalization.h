#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vela::db
{

/** Shortest term, in bytes of its normal form, that the trigram full-text index can match. */
inline constexpr std::size_t kMinIndexedTermBytes = 3;

/** True for the ASCII whitespace that separates the words of a query: blank, tab, line feed,
    vertical tab, form feed, carriage return. */
bool isSearchSeparator (char c);

/** The normal form used for every comparison in preset search: ASCII letters and digits in
    lower case, every other ASCII byte dropped, bytes of 0x80 and above kept unchanged.
    Pure and thread-safe. */
std::string normalizeForSearch (std::string_view text);

/** Splits a query at ASCII whitespace and normalises each piece; pieces whose normal form is
    empty are dropped, the rest kept in order (duplicates included). Pure and thread-safe. */
std::vector<std::string> splitAndNormalizeTerms (std::string_view query);

/** True when the trigram index can serve these terms: at least one term, and every term has
    kMinIndexedTermBytes bytes or more. */
bool termsUseFullTextIndex (const std::vector<std::string>& terms);

} // namespace vela::db
