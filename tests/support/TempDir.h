#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace vela::db::test
{

/** A fresh folder under the system's temporary folder, removed with everything in it at the end. */
class TempDir
{
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vela-test-XXXXXX").string();

        if (::mkdtemp (pattern.data()) != nullptr)
            root = pattern;
    }

    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::permissions (root, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all (root, ignored);
    }

    TempDir (const TempDir&) = delete;
    TempDir& operator= (const TempDir&) = delete;

    /** The folder's path, or a child path under it. */
    std::string path (const std::string& child = {}) const { return child.empty() ? root.string() : (root / child).string(); }

private:
    std::filesystem::path root;
};

} // namespace vela::db::test
