#pragma once

#include "db/Database.h"

#include <string>
#include <string_view>
#include <vector>

namespace vela::db
{

/** The parts joined with @p separator between each two. */
inline std::string joined (const std::vector<std::string>& parts, std::string_view separator)
{
    std::string result;

    for (std::size_t i = 0; i < parts.size(); ++i)
        result += (i == 0 ? std::string() : std::string (separator)) + parts[i];

    return result;
}

/** Binds texts from index onwards and returns the next free index. */
inline int bindTexts (Statement& statement, int index, const std::vector<std::string>& texts)
{
    for (const auto& text : texts)
        statement.bind (index++, std::string_view (text));

    return index;
}

} // namespace vela::db
