// Fuzzes vela_search_key against the SQL it stands for: for any term and texts the row must match
// exactly when LIKE '%term%' holds for one of the texts, and the key must follow instr().
// Input: one byte n, then a term of n % 16 bytes, then a name and an author split at the middle.
#include "db/Database.h"
#include "db/SearchFunctions.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static vela::db::Database db = []
    {
        vela::db::Database opened;
        if (! opened.open (":memory:", {}))
            std::abort();
        return opened;
    }();

    if (size == 0)
        return 0;

    const std::string_view input (reinterpret_cast<const char*> (data) + 1, size - 1);
    const auto termLength = std::min<std::size_t> (data[0] % 16, input.size());
    const auto term = input.substr (0, termLength);
    const auto texts = input.substr (termLength);
    const auto name = texts.substr (0, texts.size() / 2);
    const auto author = texts.substr (texts.size() / 2);

    auto statement = db.prepare (
        "SELECT vela_search_key(NULL, ?1, ?4, ?2, ?3, 'zz', 1),"
        " CASE WHEN ?2 LIKE '%' || ?1 || '%' OR ?3 LIKE '%' || ?1 || '%' OR 'zz' LIKE '%' || ?1 || '%' THEN"
        " ((CASE instr(?2, ?1) WHEN 1 THEN 0 WHEN 0 THEN 2 ELSE 1 END * 2 + (instr(?2, ?1) = 0)) * 2 + (instr(?3, ?1) = 0)) * 2 "
        "+ 1"
        " END");
    statement.bind (1, term).bind (2, name).bind (3, author).bind (4, vela::db::encodeSearchTerms ({ std::string (term) }));

    if (! statement.step() || statement.isNull (0) != statement.isNull (1) || statement.int64 (0) != statement.int64 (1))
        std::abort();

    return 0;
}
