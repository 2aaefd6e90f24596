#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace vela::files::test
{

/** The whole content of the file at @p path; empty when it cannot be read. */
inline std::string contentOf (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace vela::files::test
