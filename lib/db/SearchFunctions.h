#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;

namespace vela::db
{

/** The SQL function behind preset search, registered on every connection:

        vela_search_key(gate, whole, terms, name_norm, author_norm, tags_norm, is_factory)

    `terms` is encodeSearchTerms of the query's terms: one argument for any number of them (SQLite
    limits a call to 127 arguments). A `terms` that does not decode, or holds no term, gives NULL.

    It gives NULL when some term is LIKE '%term%' (no escape character) in none of the three
    texts. Otherwise it gives the row's rank as one integer that sorts like the search's ranking
    keys, ahead of the name and path tie-breaks:
    - where `whole` (the terms joined) stands in the name: at the start, later, or nowhere, as
      instr(name_norm, whole) = 1, > 1 or = 0;
    - then more terms found in the name (instr(name_norm, term) > 0), then more found in the
      author;
    - then user rows before factory rows.

    `gate` is NULL, or a SearchPageGate bound with Statement::bindPointer; a row the gate turns
    away gives NULL as well. */
bool registerSearchFunctions (sqlite3* connection);

/** The `terms` argument of vela_search_key: each term as its length in decimal digits, a colon
    and its bytes (any bytes, NUL included), one after the other. */
std::string encodeSearchTerms (const std::vector<std::string>& terms);

//==============================================================================
/** Lets vela_search_key drop, during one ranked scan, every row that can no longer reach the
    page asked for: once `rowsNeeded` admitted rows have keys up to some value, a row with a
    larger key has that many rows before it. The dropped rows then cost no sorting work.

    Only rows that pass every other condition of the query may reach the gate, or it would count
    rows that never appear; the caller guards the call accordingly (CASE WHEN ... THEN). One gate
    serves one run of one statement, on the thread that steps it. */
class SearchPageGate
{
public:
    /** The type name the gate is bound under. */
    static constexpr const char* kPointerType = "vela-search-page-gate";

    /** Above this many terms the keys spread too far for a gate; such searches go without. */
    static constexpr std::size_t kMaxTermCount = 8;

    /** A gate for the first @p rowsNeeded rows (at least 1) of a search of @p termCount terms
        (1 … kMaxTermCount). */
    SearchPageGate (std::int64_t rowsNeeded, std::size_t termCount);

    /** Counts a matching row and tells whether it may still reach the page. */
    bool admit (std::int64_t key);

private:
    std::int64_t needed;
    std::vector<std::int64_t> countOfKey;
    std::int64_t threshold; // once the page is filled, rows with a larger key are turned away
    std::int64_t countUpToThreshold = 0;
};

} // namespace vela::db
