#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vela::db
{

/** The search text of a query taken apart: its words and its author filters. */
struct SearchText
{
    /** The words, as splitAndNormalizeTerms gives them for the text outside the author filters. */
    std::vector<std::string> terms;
    /** The normal form of each author filter's name, in order; a preset must have an author
        whose normal form starts with every one. */
    std::vector<std::string> authors;
};

/** Takes a query's text apart. A word that starts with "by:" (in any letter case) is an author
    filter: the name follows the colon up to the next whitespace, or, when a double quote follows
    the colon, up to the next double quote (or the end of the text), blanks included:
    by:mika, BY:Mika, by:"Mika Tanaka". Names compare in the normal form of search, so
    punctuation, blanks and the letter case of ASCII letters do not count; a name with nothing left
    ("by:", "by:%") filters nothing, as a word of punctuation alone searches nothing. Pure and
    thread-safe. */
SearchText parseSearchText (std::string_view text);

} // namespace vela::db
