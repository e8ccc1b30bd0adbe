/*
 * Tests read_year_file_name. It turns a file name into its year and whether the file is a sync
 * engine's conflict copy, or gives nothing for any other name.
 */
#include "app/sync_names.hh"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace slantfors {
namespace {

// Holds one name with its expected result; nullopt means the name is not a year file.
struct NameCase {
    std::string name;
    std::optional<YearFileName> expected;
};

TEST(SyncNames, EachEnginesConflictCopyIsKnownAndNothingElse) {
    // Traced from the cases, the sync-conflict form needs an eight-digit date, a time and a
    // non-empty suffix. Leading zeros, a path part and an embedded NUL are all refused.
    const NameCase cases[] = {
        {"slantfors-2026.json", YearFileName{2026, false}},
        {"slantfors-2026.sync-conflict-20261217-101500-ABCDEFG.json", YearFileName{2026, true}},
        {"slantfors-2026 (conflicted copy 2026-12-17 101500).json", YearFileName{2026, true}},
        {"slantfors-2026 (Anna's conflicted copy 2026-12-17).json", YearFileName{2026, true}},
        {"slantfors-2026 (Anna's conflicted copy 2026-12-17) (1).json", YearFileName{2026, true}},
        // Our own temporaries, backups' dated copies and anything else stay unseen.
        {".slantfors-2026.json.tmp-abc123", std::nullopt},
        {"slantfors-2026-20261217-101500.json", std::nullopt},
        {"slantfors-2026.sync-conflict-2026121-101500-ABCDEFG.json", std::nullopt},
        {"slantfors-2026.sync-conflict-20261217-101500-.json", std::nullopt},
        {"slantfors-2026 (copy).json", std::nullopt},
        {"slantfors-02026.json", std::nullopt},
        {"slantfors-.json", std::nullopt},
        {"settings.json", std::nullopt},
        {"../slantfors-2026.json", std::nullopt},
        {"sub/slantfors-2026.json", std::nullopt},
        {"slantfors-2026 (conflicted copy ../x).json", std::nullopt},
        {std::string("slantfors-2026.json\0x", 21), std::nullopt},
    };
    // The NUL case is built with an explicit length of 21, so the NUL byte and the x after it stay
    // in the name.
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(read_year_file_name(name), expected) << name;
    }
}

}  // namespace
}  // namespace slantfors
