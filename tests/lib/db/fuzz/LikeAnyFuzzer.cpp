// Fuzzes vela_like_any against SQLite's LIKE: for any pattern and text the two must agree.
// Input: one byte n, then a pattern of n bytes (wrapped in "%...%" when n is odd), then the text.
#include "db/Database.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static vela::db::Database db = [] {
        vela::db::Database opened;
        if (! opened.open (":memory:", {}))
            std::abort();
        return opened;
    }();

    if (size == 0)
        return 0;

    const std::string_view input (reinterpret_cast<const char*> (data) + 1, size - 1);
    const auto patternLength = std::min<std::size_t> (data[0] % 16, input.size());
    std::string pattern (input.substr (0, patternLength));

    if (data[0] % 2 == 1)
        pattern = "%" + pattern + "%";

    const auto text = input.substr (patternLength);

    auto statement = db.prepare ("SELECT vela_like_any(?1, ?2), ?2 LIKE ?1");
    statement.bind (1, std::string_view (pattern)).bind (2, text);

    if (! statement.step() || statement.int64 (0) != statement.int64 (1))
        std::abort();

    return 0;
}
