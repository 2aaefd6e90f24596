/*
 * Exercises PresetStore through a fixture that supplies the store, the raw database handle `db`
 * and the helpers `row`, `add`, `scalar` and `names`. The tests check the schema objects and meta
 * keys a fresh store records, and how the recorded schema version decides whether `initSchema`
 * keeps existing rows. They also check that `upsert` rewrites a row, its cleaned tags and its
 * full-text entry in place, and rolls back completely on failure. Raw SQL through `db` confirms
 * that the store's reads and removals see only rows of its own product and root.
 */
#include "db/PresetStore.h"

#include "PresetStoreFixture.h"

#include <gtest/gtest.h>

using namespace vela::db;

namespace
{
using PresetStoreTest = vela::db::test::PresetStoreFixture;
using vela::db::test::Names;
using vela::db::test::textQuery;
} // namespace

TEST_F (PresetStoreTest, FreshSchemaRecordsItsMetaKeys)
{
    EXPECT_EQ (store.schemaVersion(), 1);
    EXPECT_EQ (store.getMeta ("presets.schema_version"), "1");
    EXPECT_EQ (store.getMeta ("product"), "vela-distortion");
    EXPECT_EQ (store.getMeta ("presets.created_by_version"), "2026.09.170");
    // A key that was never set reads back as an empty string rather than failing.
    EXPECT_EQ (store.getMeta ("missing"), "");

    // Each named table, index and trigger must appear exactly once in `sqlite_master`.
    for (const char* object : { "presets", "preset_tags", "presets_fts", "idx_presets_root", "idx_presets_name",
                                "idx_presets_name_norm", "idx_preset_tags_tag", "presets_ai", "presets_ad", "presets_au" })
        EXPECT_EQ (scalar ("SELECT COUNT(*) FROM sqlite_master WHERE name = '" + std::string (object) + "'"), 1) << object;
}

TEST_F (PresetStoreTest, SchemaVersionsDecideWhetherTheIndexIsKept)
{
    add (row ("Keep"));

    // Worked cases: " 1 trailing" parses to 1 (leading blank and trailing text ignored), "2" to 2,
    // and both "abc" and the overflowing "99999999999" to -1. Only version 1 keeps the rows; any
    // other makes `initSchema` start over with `created_by_version` set to its argument and
    // `schema_version` rewritten as "1".
    const std::pair<std::string, int> versions[] = { { " 1 trailing", 1 }, { "2", 2 }, { "abc", -1 }, { "99999999999", -1 } };

    for (const auto& [text, parsed] : versions)
    {
        // The row is added again on each pass because an earlier pass may have wiped it.
        add (row ("Keep"));
        ASSERT_TRUE (store.setMeta ("presets.schema_version", text));
        EXPECT_EQ (store.schemaVersion(), parsed) << text;
        ASSERT_TRUE (store.initSchema ("next")) << text;
        EXPECT_EQ (store.count(), parsed == 1 ? 1 : 0) << text;
        EXPECT_EQ (store.getMeta ("presets.created_by_version"), parsed == 1 ? "2026.09.170" : "next") << text;
        EXPECT_EQ (store.getMeta ("presets.schema_version"), parsed == 1 ? text : "1");
        EXPECT_EQ (store.getMeta ("product"), "vela-distortion");
        // Restores the creator version so the next pass's expectation holds.
        ASSERT_TRUE (store.setMeta ("presets.created_by_version", "2026.09.170"));
    }

    // No version recorded although the tables exist: the creation script fails, and so does the open.
    ASSERT_TRUE (db.exec ("DELETE FROM vela_meta WHERE key = 'presets.schema_version'"));
    // A missing version reads as 0, distinct from -1 for text that does not parse.
    EXPECT_EQ (store.schemaVersion(), 0);
    EXPECT_FALSE (store.initSchema ("x"));
    // The failed init must not leave a transaction open.
    EXPECT_FALSE (db.inTransaction());
}

TEST_F (PresetStoreTest, UpsertUpdatesOneRowAndItsCleanedTags)
{
    // Tags are trimmed, empty ones dropped and case-insensitive duplicates dropped, keeping the
    // first spelling; "  lo-fi " and "bass" go, giving BASS, Drive, Lo-Fi when read back.
    auto first = row ("Tape Echo", { "Lo-Fi", "  lo-fi ", "", "Drive", "\tBASS\r\n", "bass" });
    add (first);

    const auto stored = store.byPath (first.path);
    ASSERT_TRUE (stored.has_value());
    EXPECT_EQ (stored->tags, (Names { "BASS", "Drive", "Lo-Fi" }));
    EXPECT_EQ (stored->product, "vela-distortion");
    EXPECT_EQ (stored->root, "/presets");
    EXPECT_EQ (stored->mtime, 1000);
    auto norms = db.prepare ("SELECT name_norm, tags_norm FROM presets");
    ASSERT_TRUE (norms.step());
    // `name_norm` folds "Tape Echo" to "tapeecho"; `tags_norm` joins the folded tags with spaces
    // in their kept order, not sorted.
    EXPECT_EQ (norms.text (0), "tapeecho");
    EXPECT_EQ (norms.text (1), "lofi drive bass");
    norms.release();

    first.tags = { "Warm" };
    first.name = "Warm Echo";
    first.mtime = 2000;
    // Same path, so this updates the existing row: its id stays and the old tags are replaced, not
    // merged.
    add (first);

    const auto updated = store.byPath (first.path);
    ASSERT_TRUE (updated.has_value());
    EXPECT_EQ (updated->id, stored->id);
    EXPECT_EQ (updated->tags, Names { "Warm" });
    EXPECT_EQ (updated->mtime, 2000);
    EXPECT_EQ (store.count(), 1);
    EXPECT_EQ (names (textQuery ("echo")), Names { "Warm Echo" });
    // The old name no longer matches, so the full-text entry was replaced rather than added to.
    EXPECT_EQ (names (textQuery ("tape")), Names {});
    EXPECT_EQ (scalar ("SELECT COUNT(*) FROM presets_fts WHERE presets_fts MATCH 'echo'"), 1);
    // The FTS5 'integrity-check' command fails if the full-text index disagrees with its content.
    EXPECT_TRUE (db.exec ("INSERT INTO presets_fts(presets_fts) VALUES ('integrity-check')")) << db.lastError();
}

TEST_F (PresetStoreTest, FailedUpsertLeavesNothingBehind)
{
    // Makes the insert of the tag "boom" abort, so the upsert fails partway through its writes.
    ASSERT_TRUE (db.exec ("CREATE TRIGGER refuse BEFORE INSERT ON preset_tags WHEN new.tag = 'boom' "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END"));

    EXPECT_FALSE (store.upsert (row ("Half", { "fine", "boom" })));
    EXPECT_NE (store.lastError().find ("refused"), std::string::npos);
    EXPECT_EQ (store.count(), 0);
    EXPECT_EQ (scalar ("SELECT COUNT(*) FROM preset_tags"), 0);
    EXPECT_FALSE (db.inTransaction());
}

TEST_F (PresetStoreTest, RowsOfOtherProductsAndRootsAreLeftAlone)
{
    add (row ("Mine"));
    add (row ("Factory", {}, {}, true));
    auto foreign = row ("Theirs");
    foreign.product = "other-plugin";
    foreign.root = "/elsewhere";
    add (foreign);

    EXPECT_EQ (store.count(), 2);
    EXPECT_FALSE (store.byPath (foreign.path).has_value());
    // Removing a row outside the store's scope reports success but leaves the row: three rows
    // remain in the raw table.
    EXPECT_TRUE (store.remove (foreign.path));
    EXPECT_EQ (scalar ("SELECT COUNT(*) FROM presets"), 3);

    // Only "Mine" has a stamp; the factory row is counted but not listed here.
    EXPECT_EQ (store.cachedStamps ("/presets").size(), 1u);
    EXPECT_EQ (store.cachedStamps ("/presets").at (row ("Mine").path), (FileStamp { 1000, 10 }));

    // An empty root list removes nothing, rather than everything.
    EXPECT_EQ (store.retainOnlyRoots ({}), 0);
    EXPECT_EQ (store.count(), 2);
    // One row goes, the factory row, since its root is not in the list; the foreign row stays
    // because it belongs to another product.
    EXPECT_EQ (store.retainOnlyRoots ({ "/presets", "/other" }), 1);
    EXPECT_EQ (names ({}), Names { "Mine" });
    EXPECT_EQ (scalar ("SELECT COUNT(*) FROM presets"), 2);

    EXPECT_TRUE (store.remove (row ("Mine").path));
    // Removing a path that was never indexed still succeeds.
    EXPECT_TRUE (store.remove ("/never/indexed"));
    EXPECT_EQ (store.count(), 0);
    // Tags are removed together with their rows.
    EXPECT_EQ (scalar ("SELECT COUNT(*) FROM preset_tags"), 0);
}
