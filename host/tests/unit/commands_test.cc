/*
 * Drives `run_command` through the command table the way the page's bridge does, each test in a
 * temporary home from `TempHomeTest`, and checks the outcome's `ok`, `error` and `value`. Argument
 * checks must refuse before any file appears in `home()` or `work()`. The other cases save and
 * load years and settings, then read the files back from `expected_data_folder()` and
 * `expected_config_folder()`. A `save_settings` call made first in a test decides what each later
 * save answers about the backup copy. The year-arrival case also calls `year_arrivals()` directly
 * between commands.
 */
#include "app/commands.hh"

#include <gtest/gtest.h>

#include "app/computer_id.hh"
#include "app/year_arrivals.hh"
#include "app/year_folder.hh"
#include "temp_home.hh"

namespace fs = std::filesystem;
using nlohmann::json;

namespace slantfors {
namespace {

using CommandsTest = test_support::TempHomeTest;

// Names must match exactly: a different case, a trailing space, camelCase or an empty name are all
// refused.
TEST(CommandTable, KnowsExactlyItsCommands) {
    const struct {
        const char* name;
        bool known;
    } cases[] = {
        {"load_data", true},
        {"save_data", true},
        {"load_settings", true},
        {"save_settings", true},
        {"restore_from_backup", true},
        {"set_aside_year_file", true},
        {"set_aside_settings_file", true},
        {"load_backup_copy", true},
        {"backup_status", true},
        {"computer_name", true},
        {"recreate_backup_folder", true},
        {"list_year_versions", true},
        {"load_year_version", true},
        {"restore_year_version", true},
        {"settle_kept_copies", true},
        {"hold_pending_change", true},
        {"drop_pending_change", true},
        {"take_pending_change", true},
        {"take_year_arrivals", true},
        {"read_year_arrival", true},
        {"list_conflict_copies", true},
        {"settle_conflict_copy", true},
        {"keep_year_version", true},
        {"year_folder_status", true},
        {"move_year_folder", true},
        {"keep_revision", true},
        {"load_revision", true},
        {"list_revisions", true},
        {"prune_revisions", true},
        {"find_year_elsewhere", true},
        {"foo", false},
        {"", false},
        {"Load_data", false},
        {"load_data ", false},
        {"loadData", false},
        {"data_dir", false},  // a helper, not a command
    };
    // Only the table lookup is exercised; no command runs.
    for (const auto& c : cases) {
        EXPECT_EQ(is_known_command(c.name), c.known) << c.name;
    }
}

// The refusal quotes the unknown name, and nothing is created in the temporary home.
TEST_F(CommandsTest, UnknownCommandIsRefused) {
    const auto outcome = run_command("foo", json::object());
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, "okänt kommando `foo`");
    EXPECT_TRUE(names_in(home()).empty());
}

TEST_F(CommandsTest, BadArgumentsAreRefusedBeforeAnyFileIsTouched) {
    // The year's phrase, shared by every year refusal below, whatever the command.
    const char* const kYear = "ett heltal från 0 till 4294967295 väntades";
    // Each case pairs a command with JSON text as the page sends it, and the exact refusal that
    // command's row gives.
    const struct {
        const char* command;
        const char* args;  // JSON text, as the bridge receives it
        std::string error;
    } cases[] = {
        {"load_data", R"({"year":"2025"})",
         std::string("felaktigt argument `year` för kommandot `load_data`: ") + kYear},
        {"load_data", R"({"year":-1})",
         std::string("felaktigt argument `year` för kommandot `load_data`: ") + kYear},
        {"load_data", R"({"year":2025.5})",
         std::string("felaktigt argument `year` för kommandot `load_data`: ") + kYear},
        {"load_data", R"({"year":2025.0})",  // a whole float is still a float
         std::string("felaktigt argument `year` för kommandot `load_data`: ") + kYear},
        {"load_data", R"({"year":2.025e3})",
         std::string("felaktigt argument `year` för kommandot `load_data`: ") + kYear},
        {"load_data", R"({"year":4294967296})",
         std::string("felaktigt argument `year` för kommandot `load_data`: ") + kYear},
        {"load_data", R"({"year":true})",
         std::string("felaktigt argument `year` för kommandot `load_data`: ") + kYear},
        {"load_data", R"({"year":null})",
         std::string("felaktigt argument `year` för kommandot `load_data`: ") + kYear},
        {"load_data", R"({"year":[2025]})",
         std::string("felaktigt argument `year` för kommandot `load_data`: ") + kYear},
        {"load_data", R"({})", "argumentet `year` saknas för kommandot `load_data`"},
        {"load_data", R"({"Year":2025})", "argumentet `year` saknas för kommandot `load_data`"},
        {"load_data", "null", "argumentet `year` saknas för kommandot `load_data`"},
        {"load_data", "2025", "felaktiga argument för kommandot `load_data`: ett objekt väntades"},
        {"load_data", "[2025]",
         "felaktiga argument för kommandot `load_data`: ett objekt väntades"},
        {"save_data", R"({"year":2025,"data":5})",
         "felaktigt argument `data` för kommandot `save_data`: en text väntades"},
        {"save_data", R"({"year":2025,"data":{"months":{}}})",
         "felaktigt argument `data` för kommandot `save_data`: en text väntades"},
        {"save_data", R"({"year":2025,"data":null})",
         "felaktigt argument `data` för kommandot `save_data`: en text väntades"},
        {"save_data", R"({"year":2025})", "argumentet `data` saknas för kommandot `save_data`"},
        {"save_data", R"({"year":-2025,"data":"x"})",
         std::string("felaktigt argument `year` för kommandot `save_data`: ") + kYear},
        {"save_data", R"({"data":"x"})", "argumentet `year` saknas för kommandot `save_data`"},
        {"save_data", R"({"year":2025,"data":"x","replaceChanged":"true"})",
         "felaktigt argument `replaceChanged` för kommandot `save_data`: true eller false "
         "väntades"},
        {"save_data", R"({"year":2025,"data":"x","replaceChanged":1})",
         "felaktigt argument `replaceChanged` för kommandot `save_data`: true eller false "
         "väntades"},
        {"save_data", R"({"year":2025,"data":"x","replaceChanged":null})",
         "felaktigt argument `replaceChanged` för kommandot `save_data`: true eller false "
         "väntades"},
        {"find_year_elsewhere", R"({"year":"2025"})",
         std::string("felaktigt argument `year` för kommandot `find_year_elsewhere`: ") + kYear},
        {"find_year_elsewhere", R"({})",
         "argumentet `year` saknas för kommandot `find_year_elsewhere`"},
        {"save_settings", R"({"settings":{"theme":"dark"}})",
         "felaktigt argument `settings` för kommandot `save_settings`: en text väntades"},
        {"save_settings", R"({})", "argumentet `settings` saknas för kommandot `save_settings`"},
        {"save_settings", R"("{}")",
         "felaktiga argument för kommandot `save_settings`: ett objekt väntades"},
        {"load_settings", R"([])",
         "felaktiga argument för kommandot `load_settings`: ett objekt väntades"},
        {"restore_from_backup", R"({"backupPath":7})",
         "felaktigt argument `backupPath` för kommandot `restore_from_backup`: en text väntades"},
        {"restore_from_backup", R"({"backup_path":"/media/usb"})",  // the page's name is camelCase
         "argumentet `backupPath` saknas för kommandot `restore_from_backup`"},
        {"set_aside_year_file", R"({"year":1e3})",
         std::string("felaktigt argument `year` för kommandot `set_aside_year_file`: ") + kYear},
        {"load_backup_copy", R"({})", "argumentet `year` saknas för kommandot `load_backup_copy`"},
        {"load_backup_copy", R"({"year":"2026"})",
         std::string("felaktigt argument `year` för kommandot `load_backup_copy`: ") + kYear},
        {"set_aside_settings_file", R"([])",
         "felaktiga argument för kommandot `set_aside_settings_file`: ett objekt väntades"},
        // A name from the page is read by its row's pattern before it can become a path.
        {"load_year_version", R"({"year":2026,"name":"slantfors-2025-20261216-115229.json"})",
         "den versionen finns inte"},  // another year's copy
        {"restore_year_version", R"({"year":2026,"name":"../slantfors-2026-20261216-115229.json"})",
         "den versionen finns inte"},
        {"restore_year_version", R"({"name":"slantfors-2026-20261216-115229.json"})",
         "argumentet `year` saknas för kommandot `restore_year_version`"},
        {"read_year_arrival", R"({"name":"../settings.json"})", "ingen årsfil: ../settings.json"},
        {"settle_conflict_copy", R"({"name":"slantfors-2026.json"})", "ingen konfliktkopia"},
        {"keep_revision", R"({"year":2026,"id":"../../settings.json","data":"{}"})",
         "felaktigt argument `id` för kommandot `keep_revision`: 16 hexadecimala siffror "
         "(gemener) väntades"},
        {"load_revision", R"({"year":2026,"id":"0123456789ABCDEF"})",
         "felaktigt argument `id` för kommandot `load_revision`: 16 hexadecimala siffror "
         "(gemener) väntades"},
        {"prune_revisions", R"({"year":2026,"keep":["0123456789abcdef",1]})",
         "felaktigt argument `keep` för kommandot `prune_revisions`: en lista med texter "
         "väntades"},
        {"keep_year_version", R"({"year":2026})",
         "argumentet `data` saknas för kommandot `keep_year_version`"},
        {"move_year_folder", R"({"to":null})",
         "felaktigt argument `to` för kommandot `move_year_folder`: en text väntades"},
    };
    // Both the home and the working folder must stay empty, which shows that the refusal comes
    // before any file work, including work that would make folders.
    for (const auto& c : cases) {
        const auto outcome = run_command(c.command, json::parse(c.args));
        EXPECT_FALSE(outcome.ok) << c.command << " " << c.args;
        EXPECT_EQ(outcome.error, c.error) << c.command << " " << c.args;
        EXPECT_TRUE(names_in(home()).empty()) << c.command << " " << c.args << " touched HOME";
        EXPECT_TRUE(names_in(work()).empty()) << c.command << " " << c.args << " touched cwd";
    }
}

// Both ends of the unsigned 32-bit range are accepted as years. Year 0 gives `slantfors-0.json`,
// with no padding of the number.
TEST_F(CommandsTest, YearRangeEndsAreAccepted) {
    const struct {
        json year;
        const char* file;
    } cases[] = {
        {json::parse("0"), "slantfors-0.json"},
        {json::parse("4294967295"), "slantfors-4294967295.json"},
        {json(2025), "slantfors-2025.json"},  // a signed C++ int, not parsed text
    };
    for (const auto& c : cases) {
        // The data is the expected file name itself, so the read-back proves both where the file
        // landed and that its bytes were stored as given.
        const auto outcome = run_command("save_data", {{"year", c.year}, {"data", c.file}});
        ASSERT_TRUE(outcome.ok) << outcome.error;
        EXPECT_EQ(read_bytes(expected_data_folder() / c.file), c.file);
    }
}

// The page gets year and settings contents as JSON strings, never parsed, and save answers as
// objects.
TEST_F(CommandsTest, ValuesHaveTheirJsonTypes) {
    const auto nothing = run_command("load_data", {{"year", 2025}});
    ASSERT_TRUE(nothing.ok);
    // Before any save there is no year file; the answer is the four-letter text, which a page must
    // not mistake for a missing value.
    EXPECT_EQ(nothing.value, json("null")) << "the text null, not JSON null";

    // With no settings file there is no backup folder, so the answer reports `off`.
    const auto saved = run_command("save_data", {{"year", 2025}, {"data", "{\"a\":1}"}});
    ASSERT_TRUE(saved.ok);
    EXPECT_EQ(saved.value, json::parse(R"({"backup":"off"})")) << "no settings yet";

    const auto loaded = run_command("load_data", {{"year", 2025}});
    ASSERT_TRUE(loaded.ok);
    // The saved text comes back as a string identical to what was sent, not as a parsed object.
    EXPECT_EQ(loaded.value, json("{\"a\":1}"));

    // The empty settings object names no `backup_path`, so the backup report is still `off`.
    const auto settings_saved = run_command("save_settings", {{"settings", "{}"}});
    ASSERT_TRUE(settings_saved.ok);
    EXPECT_EQ(settings_saved.value, json::parse(R"({"backup":"off"})")) << "no folder named";

    const auto settings_loaded = run_command("load_settings", json::object());
    ASSERT_TRUE(settings_loaded.ok);
    EXPECT_EQ(settings_loaded.value, json("{}"));
}

// `null`, an empty object and an object with unknown members are all accepted. With no settings
// saved, each answers the text "null".
TEST_F(CommandsTest, LoadSettingsTakesNoArgumentsOrAnEmptyObject) {
    for (const json& args : {json(nullptr), json::object(), json{{"unused", 1}}}) {
        const auto outcome = run_command("load_settings", args);
        ASSERT_TRUE(outcome.ok) << args.dump() << ": " << outcome.error;
        EXPECT_EQ(outcome.value, json("null"));
    }
}

// `force` is not an argument of `save_data`. It is ignored rather than refused, and the save goes
// through.
TEST_F(CommandsTest, ExtraMembersAreIgnored) {
    const auto outcome =
        run_command("save_data", json::parse(R"({"year":2025,"data":"x","force":true})"));
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(read_bytes(expected_data_folder() / "slantfors-2025.json"), "x");
}

// `backupPath` is the parent folder; the year files sit in its "Slantfors Backup" folder. Two
// files there give a count of 2.
TEST_F(CommandsTest, RestoreAnswersACount) {
    const fs::path backup = elsewhere() / "Slantfors Backup";
    fs::create_directories(backup);
    write_bytes(backup / "slantfors-2024.json", "a");
    write_bytes(backup / "slantfors-2025.json", "b");
    const auto outcome = run_command("restore_from_backup", {{"backupPath", elsewhere().string()}});
    ASSERT_TRUE(outcome.ok) << outcome.error;
    // The count is an unsigned JSON number, not a string.
    EXPECT_TRUE(outcome.value.is_number_unsigned());
    EXPECT_EQ(outcome.value, json(2u));
}

TEST_F(CommandsTest, CommandErrorsTravelAsText) {
    // A directory where the year file should be makes the OS calls fail; the OS message itself
    // becomes the error text.
    fs::create_directories(expected_data_folder() / "slantfors-2025.json");
    const struct {
        const char* command;
        json args;
        const char* error;
    } cases[] = {
        {"load_data", {{"year", 2025}}, "Is a directory (os error 21)"},
        {"save_data", {{"year", 2025}, {"data", "x"}}, "Is a directory (os error 21)"},
        {"restore_from_backup",
         {{"backupPath", (elsewhere() / "none").string()}},
         "Backup-mapp hittades inte"},
    };
    for (const auto& c : cases) {
        const auto outcome = run_command(c.command, c.args);
        EXPECT_FALSE(outcome.ok) << c.command;
        EXPECT_EQ(outcome.error, c.error) << c.command;
    }
}

// Each settings text is saved first, then a year is saved. Both answers must carry the same backup
// report.
TEST_F(CommandsTest, SavesAnswerHowTheBackupCopyWent) {
    const fs::path unplugged = elsewhere() / "usb";
    // Builds settings text naming a backup folder. `elsewhere()` exists, while the `usb` folder
    // inside it is never created.
    const auto settings_of = [](const fs::path& folder) {
        return json{{"backup_path", folder.string()}}.dump();
    };
    // Cases: an existing folder gives `written`; a null path gives `off`; a folder that is absent
    // gives `failed` with a reason naming it; a non-string path gives `failed` because the
    // settings cannot be read.
    const struct {
        std::string settings;
        json backup;
    } cases[] = {
        {settings_of(elsewhere()), {{"backup", "written"}}},
        {R"({"theme":"dark","backup_path":null})", {{"backup", "off"}}},
        {settings_of(unplugged),
         {{"backup", "failed"}, {"reason", "mappen " + unplugged.string() + " finns inte"}}},
        {R"({"backup_path":1})",
         {{"backup", "failed"}, {"reason", "inställningarna kunde inte läsas"}}},
    };
    for (const auto& c : cases) {
        const auto settings_saved = run_command("save_settings", {{"settings", c.settings}});
        ASSERT_TRUE(settings_saved.ok) << settings_saved.error;
        EXPECT_EQ(settings_saved.value, c.backup) << c.settings;
        // The settings text doubles as the year's data, since any text serves; the report depends
        // only on the saved settings.
        const auto data_saved = run_command("save_data", {{"year", 2026}, {"data", c.settings}});
        ASSERT_TRUE(data_saved.ok) << data_saved.error;
        EXPECT_EQ(data_saved.value, c.backup) << c.settings;
    }
}

// What the page shows of computers sharing the backup folder.
TEST_F(CommandsTest, ComputerNamesTravelAsThePageReadsThem) {
    // The computer name is given through the settings, together with a backup folder for the
    // history listing below.
    const json settings{{"backup_path", elsewhere().string()}, {"computer_name", "Köksdatorn"}};
    ASSERT_TRUE(run_command("save_settings", {{"settings", settings.dump()}}).ok);
    const auto named = run_command("computer_name", json::object());
    ASSERT_TRUE(named.ok) << named.error;
    EXPECT_EQ(named.value["name"], "Köksdatorn");
    // The id is made on asking, and kept where the next start finds it.
    EXPECT_EQ(named.value, json({{"name", "Köksdatorn"}, {"id", settle_computer_id()}}));
    // The id from `settle_computer_id()` passes `is_computer_id`.
    EXPECT_TRUE(is_computer_id(named.value["id"].get<std::string>())) << named.value;

    // History copies live under the backup folder in `Historik/<year>`.
    const fs::path history = elsewhere() / "Slantfors Backup" / "Historik" / "2026";
    fs::create_directories(history);
    // The part after the time names the computer that wrote the copy; the second file has no such
    // part.
    write_bytes(history / "slantfors-2026-20261216-115229-Vardagsrummet.json", "{}");
    write_bytes(history / "slantfors-2026-20261215-115229.json", "{}");
    const auto versions = run_command("list_year_versions", {{"year", 2026}});
    ASSERT_TRUE(versions.ok) << versions.error;
    // The name with a computer part is listed first and reports that computer.
    ASSERT_EQ(versions.value.size(), 2u);
    EXPECT_EQ(versions.value[0]["computer"], "Vardagsrummet");
    EXPECT_FALSE(versions.value[1].contains("computer")) << "a name without a computer part";

    // With another computer's copy in the history, `backup_status` answers `shared` as true.
    const auto status = run_command("backup_status", json::object());
    ASSERT_TRUE(status.ok) << status.error;
    EXPECT_EQ(status.value["shared"], true);
}

// With no year file there is nothing to move, and both paths come back as JSON null.
TEST_F(CommandsTest, SetAsideAnswersThePathsOrNull) {
    const auto nothing = run_command("set_aside_year_file", {{"year", 2026}});
    ASSERT_TRUE(nothing.ok) << nothing.error;
    EXPECT_EQ(nothing.value, json::parse(R"({"setAside":null,"backupKept":null})"));

    // `save_data` stores text that does not parse, which gives a damaged year file to set aside.
    ASSERT_TRUE(run_command("save_data", {{"year", 2026}, {"data", "{broken"}}).ok);
    const auto moved = run_command("set_aside_year_file", {{"year", 2026}});
    ASSERT_TRUE(moved.ok) << moved.error;
    ASSERT_TRUE(moved.value["setAside"].is_string());
    EXPECT_TRUE(moved.value["backupKept"].is_null()) << "no backup folder named";
    const fs::path path = moved.value["setAside"].get<std::string>();
    EXPECT_EQ(path.parent_path(), expected_data_folder());
    // The set-aside copy stays beside the year file, named after it with `.unreadable-` and a
    // suffix, and holds the same bytes.
    EXPECT_EQ(path.filename().string().rfind("slantfors-2026.json.unreadable-", 0), 0u);
    EXPECT_EQ(read_bytes(path), "{broken");
}

// The page asks for a damaged year to be moved aside: that is no year removed
// from the folder by someone else, which would hold every save for a choice.
TEST_F(CommandsTest, AYearSetAsideAtThePagesAskingIsNoNewsOfARemovedYear) {
    // The year file is damaged directly on disk, not through a command.
    fs::create_directories(expected_data_folder());
    write_bytes(expected_data_folder() / "slantfors-2026.json", "{cut sho");
    // Loading the damaged year first; `take()` then empties the arrivals, so only what follows
    // counts.
    ASSERT_TRUE(run_command("load_data", {{"year", 2026}}).ok);
    year_arrivals().take();
    ASSERT_TRUE(run_command("set_aside_year_file", {{"year", 2026}}).ok);
    // A rescan after the set-aside that the page asked for must report nothing.
    year_arrivals().look_at_all(year_dir().value());
    EXPECT_TRUE(year_arrivals().take().empty());

    // A year file that appears after that is reported once.
    write_bytes(expected_data_folder() / "slantfors-2026.json", R"({"year":2026})");
    year_arrivals().look_at_all(year_dir().value());
    EXPECT_EQ(year_arrivals().take().size(), 1u) << "a year that comes after is news";
}

TEST_F(CommandsTest, SetAsideKeepsTheBackupCopyTheNextSaveWouldOverwrite) {
    const json settings = {{"backup_path", elsewhere().string()}};
    // Settings with a backup folder, so the save writes the good text there as well as in the data
    // folder.
    ASSERT_TRUE(run_command("save_settings", {{"settings", settings.dump()}}).ok);
    ASSERT_TRUE(run_command("save_data", {{"year", 2026}, {"data", "good"}}).ok);
    // Damaged in the data folder only, the way a bad disk block or a sync tool would.
    write_bytes(expected_data_folder() / "slantfors-2026.json", "{bro");

    // The backup still holds "good", and the next save would overwrite it, so setting the year
    // aside also keeps a copy of it.
    const auto moved = run_command("set_aside_year_file", {{"year", 2026}});
    ASSERT_TRUE(moved.ok) << moved.error;
    ASSERT_TRUE(moved.value["backupKept"].is_string()) << moved.value.dump();
    const fs::path kept = moved.value["backupKept"].get<std::string>();
    // The kept copy sits in the backup folder, named after the year file with `.kept-` and a
    // suffix.
    EXPECT_EQ(kept.parent_path(), elsewhere() / "Slantfors Backup");
    EXPECT_EQ(kept.filename().string().rfind("slantfors-2026.json.kept-", 0), 0u);
    EXPECT_EQ(read_bytes(kept), "good");

    // After a new save has replaced the backup copy, `load_backup_copy` answers the kept "good"
    // rather than the new "{}".
    ASSERT_TRUE(run_command("save_data", {{"year", 2026}, {"data", "{}"}}).ok);
    const auto offered = run_command("load_backup_copy", {{"year", 2026}});
    ASSERT_TRUE(offered.ok) << offered.error;
    EXPECT_EQ(offered.value, json("good"));
}

TEST_F(CommandsTest, SetAsideSettingsAnswersThePathOrNull) {
    const auto nothing = run_command("set_aside_settings_file", json::object());
    ASSERT_TRUE(nothing.ok) << nothing.error;
    EXPECT_EQ(nothing.value, json::parse(R"({"setAside":null})"));

    // Settings text that cannot be parsed, stored as given so that there is a file to set aside.
    ASSERT_TRUE(run_command("save_settings", {{"settings", "{\"theme\""}}).ok);
    // `nullptr` arguments are accepted like an empty object.
    const auto moved = run_command("set_aside_settings_file", nullptr);
    ASSERT_TRUE(moved.ok) << moved.error;
    ASSERT_TRUE(moved.value["setAside"].is_string());
    const fs::path path = moved.value["setAside"].get<std::string>();
    // The set-aside settings copy stays in the config folder, named after `settings.json` with
    // `.unreadable-` and a suffix.
    EXPECT_EQ(path.parent_path(), expected_config_folder());
    EXPECT_EQ(path.filename().string().rfind("settings.json.unreadable-", 0), 0u);
    EXPECT_EQ(read_bytes(path), "{\"theme\"");
    // Once set aside, the settings read as absent: the text "null".
    EXPECT_EQ(run_command("load_settings", nullptr).value, json("null"));
}

TEST_F(CommandsTest, LoadBackupCopyAnswersTextOrNullText) {
    // With no backup folder named and nothing kept, the answer is the text "null".
    const auto nothing = run_command("load_backup_copy", {{"year", 2026}});
    ASSERT_TRUE(nothing.ok) << nothing.error;
    EXPECT_EQ(nothing.value, json("null")) << "the text null, not JSON null";
}

}  // namespace
}  // namespace slantfors
