/*
 * Opens a fresh database file in a temporary directory for each test, registers the normalizing
 * SQL function on it and builds the schema in SetUp. Tests then make rows with row(), write them
 * through add(), and read results back as ids or names from the shared PresetSearch. Store and
 * search both work on the one connection, so rows written by add() are seen by the next search.
 */
#pragma once

#include "db/Database.h"
#include "db/PresetSearch.h"
#include "db/PresetStore.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vela::db::test
{

/** A fresh index with the store and search of one product, and rows to fill it with. */
class PresetStoreFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (db.open (dir.path ("vela.db"), {}));
        // Registered on this connection before anything runs, so statements that call vela_norm,
        // as the reference queries do, can be prepared.
        ASSERT_TRUE (registerNormFunction (db));
        ASSERT_TRUE (store.initSchema ("2026.09.170"));
    }

    PresetRow row (const std::string& name, std::vector<std::string> tags = {}, const std::string& author = {},
                   bool isFactory = false)
    {
        PresetRow r;
        // The path comes from the name alone, e.g. row ("Warm", {}, {}, true) gives
        // "/presets/Factory/Warm.veladistortionpreset", so two rows with the same name and flag
        // share a path unless the caller sets another.
        r.path = "/presets/" + std::string (isFactory ? "Factory/" : "") + name + ".veladistortionpreset";
        r.root = isFactory ? "/presets/Factory" : "/presets";
        r.isFactory = isFactory;
        r.name = name;
        r.author = author;
        r.tags = std::move (tags);
        r.mtime = 1000;
        r.sizeBytes = 10;
        return r;
    }

    // An ASSERT failing here leaves only this helper, not the calling test; the message carries
    // the store's last error.
    void add (const PresetRow& r) { ASSERT_TRUE (store.upsert (r)) << store.lastError(); }

    // 300 rows from a small vocabulary, the same on every call.
    void addVocabularyRows()
    {
        const std::vector<std::string> words { "Warm",
                                               "warm",
                                               "Tape",
                                               "TAPE",
                                               "Lukewarm",
                                               "Ta",
                                               "w",
                                               "Echo",
                                               "\xC3\x89"
                                               "cho",
                                               "Fuzz",
                                               "Pad",
                                               "Wa-Ta",
                                               "\xC3"
                                               "ta\x89" };
        const std::vector<std::string> authors { "", "Ada", "Mika Tanaka", "Warmington", "ECHO" };
        const std::vector<std::string> tagWords { "Bass", "bass", "Lead", "Warm", "Lo-Fi", "Tape" };
        // A fixed seed gives the same sequence, and so the same rows, on every call; each next()
        // advances the shared seed.
        std::uint32_t seed = 12345;
        const auto next = [&seed] (std::size_t bound)
        {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<std::size_t> ((seed >> 8) % bound);
        };

        for (int i = 0; i < 300; ++i)
        {
            // The calls to next() happen in a fixed order, so reordering them changes every row
            // that follows.
            const auto name = words[next (words.size())] + (next (2) == 0 ? "" : " " + words[next (words.size())]);
            std::vector<std::string> tags;

            for (std::size_t t = next (4); t > 0; --t)
                tags.push_back (tagWords[next (tagWords.size())]);

            auto r = row (name, tags, authors[next (authors.size())], next (4) == 0);
            // The loop index keeps paths unique even when names and roots repeat.
            r.path = r.root + "/" + std::to_string (i) + "-" + name + ".veladistortionpreset";
            // About one row in ten belongs to another product.
            r.product = next (10) == 0 ? "other-plugin" : "";
            add (r);
        }
    }

    std::vector<std::int64_t> searchIds (const PresetQuery& query)
    {
        std::vector<std::int64_t> ids;
        for (const auto& found : search.search (query))
            ids.push_back (found.id);
        return ids;
    }

    std::vector<std::string> names (const PresetQuery& query)
    {
        std::vector<std::string> result;
        for (const auto& r : search.search (query))
            result.push_back (r.name);
        return result;
    }

    std::int64_t scalar (const std::string& sql)
    {
        auto statement = db.prepare (sql);
        // Gives -1 when the statement yields no row.
        return statement.step() ? statement.int64 (0) : -1;
    }

    TempDir dir;
    Database db;
    // Members are built in declaration order, so db exists before store takes it and store before
    // search.
    PresetStore store { db, "vela-distortion" };
    PresetSearch search { store };
};

using Names = std::vector<std::string>;

inline PresetQuery textQuery (const std::string& text)
{
    PresetQuery query;
    query.text = text;
    return query;
}

} // namespace vela::db::test
