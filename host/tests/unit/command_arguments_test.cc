// The one check every command's arguments pass before it runs: each type read
// or refused, in the order the row declares them, with the text the page gets.
#include "app/command_arguments.hh"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using nlohmann::json;

namespace slantfors {
namespace {

// Every missing and invalid message names this command, and the helpers below build their expected
// texts with the same `prov`.
constexpr std::string_view kCommand = "prov";
// A four-byte limit with its own message: a longer text is refused with these words rather than
// the type's. "åäö" is three characters but six UTF-8 bytes, so it passes three characters yet
// fails the limit.
constexpr SizeLimit kFourBytes{4, "Texten är för lång (över 4 byte)"};

// What a row may declare; each case below picks its arguments from these.
constexpr ArgumentRule kYear{"year", ArgumentType::year};
// No `Need` is given here, so the row's default applies; `kRequiredFlag` shows that the default is
// required.
constexpr ArgumentRule kText{"data", ArgumentType::text};
// The same `data` name as `kText`, so a case uses one of the two and never both.
constexpr ArgumentRule kShortText{"data", ArgumentType::text, Need::required, kFourBytes};
// Optional: an absent `force` reads as false, as the first case of `ReadsEachTypeItsOwnWay` shows.
// A present `null` is still refused.
constexpr ArgumentRule kFlag{"force", ArgumentType::flag, Need::optional};
// Without an optional `Need`, the case with `{}` expects the missing message, so the flag must be
// given.
constexpr ArgumentRule kRequiredFlag{"force", ArgumentType::flag};
constexpr ArgumentRule kTexts{"keep", ArgumentType::texts};
// Checked against the row's year: in `slantfors-2025-…` under year 2026, the bare year file, and
// anything with `../` are all refused. The year rule must come before it in the row, or the check
// throws.
constexpr ArgumentRule kVersion{"name", ArgumentType::version_name};
// Exactly 16 lowercase hexadecimal digits. A number, an uppercase digit, fifteen digits or a path
// all get this same message.
constexpr ArgumentRule kRevision{"id", ArgumentType::revision_id};
// Refusals quote the given name back, and names starting with `../` or a dot are refused.
constexpr ArgumentRule kYearFile{"name", ArgumentType::year_file_name};
// Only a year file's conflict copies pass; the year file itself and another file's conflict copy
// are refused.
constexpr ArgumentRule kConflictCopy{"name", ArgumentType::conflict_copy_name};

// Expected text for a declared argument that is absent. It is also expected when the whole
// argument value is `null`, which counts as an empty object.
std::string missing(const char* name) {
    return std::string("argumentet `") + name + "` saknas för kommandot `prov`";
}
// Expected text for a present argument of the wrong type, ending in the type's own phrase below.
std::string invalid(const char* name, const char* expected) {
    return std::string("felaktigt argument `") + name + "` för kommandot `prov`: " + expected;
}
// The range of `std::uint32_t`, which is what `year()` returns: 4294967296 is one past its end.
constexpr const char* kAYear = "ett heltal från 0 till 4294967295 väntades";
constexpr const char* kAText = "en text väntades";
constexpr const char* kAFlag = "true eller false väntades";
constexpr const char* kTheTexts = "en lista med texter väntades";
constexpr const char* kARevisionId = "16 hexadecimala siffror (gemener) väntades";
// Only for a non-object, non-null value. A string holding JSON object text is still a string, as
// the third case shows.
constexpr const char* kNotAnObject = "felaktiga argument för kommandot `prov`: ett objekt väntades";

TEST(CommandArguments, RefusesWhatIsNotOfItsDeclaredType) {
    const struct {
        std::vector<ArgumentRule> rules;
        const char* args;  // JSON text, as the bridge receives it
        // The exact message expected; every case here must fail.
        std::string error;
    } cases[] = {
        // The argument object itself.
        {{kYear}, "2025", kNotAnObject},
        {{kYear}, "[2025]", kNotAnObject},
        {{kYear}, R"("{\"year\":2025}")", kNotAnObject},
        {{}, "true", kNotAnObject},  // even for a command that takes nothing
        {{kYear}, "null", missing("year")},
        // Years.
        {{kYear}, R"({})", missing("year")},
        {{kYear}, R"({"Year":2025})", missing("year")},  // names are exact
        {{kYear}, R"({"year":"2025"})", invalid("year", kAYear)},
        {{kYear}, R"({"year":-1})", invalid("year", kAYear)},
        {{kYear}, R"({"year":2025.5})", invalid("year", kAYear)},
        {{kYear}, R"({"year":2025.0})", invalid("year", kAYear)},  // a whole float is a float
        {{kYear}, R"({"year":4294967296})", invalid("year", kAYear)},
        {{kYear}, R"({"year":18446744073709551616})", invalid("year", kAYear)},
        {{kYear}, R"({"year":null})", invalid("year", kAYear)},
        {{kYear}, R"({"year":true})", invalid("year", kAYear)},
        // Texts, and their limit: the limit's own words, not a type's.
        {{kText}, R"({"data":5})", invalid("data", kAText)},
        {{kText}, R"({"data":{"months":{}}})", invalid("data", kAText)},
        {{kText}, R"({"data":null})", invalid("data", kAText)},
        {{kShortText}, R"({"data":"12345"})", "Texten är för lång (över 4 byte)"},
        {{kShortText}, R"({"data":"åäö"})", "Texten är för lång (över 4 byte)"},  // bytes count
        // Flags: absent is allowed only when optional.
        {{kFlag}, R"({"force":"true"})", invalid("force", kAFlag)},
        {{kFlag}, R"({"force":1})", invalid("force", kAFlag)},
        {{kFlag}, R"({"force":null})", invalid("force", kAFlag)},
        {{kRequiredFlag}, R"({})", missing("force")},
        // Lists of texts.
        {{kTexts}, R"({"keep":"a"})", invalid("keep", kTheTexts)},
        {{kTexts}, R"({"keep":["a",1]})", invalid("keep", kTheTexts)},
        {{kTexts}, R"({"keep":{"a":"b"}})", invalid("keep", kTheTexts)},
        // Names that become paths: only their own pattern, and a version only of its year.
        {{kYear, kVersion},
         R"({"year":2026,"name":"slantfors-2025-20261216-115229.json"})",
         "den versionen finns inte"},
        {{kYear, kVersion},
         R"({"year":2026,"name":"slantfors-2025.json.kept-20261216T115229Z"})",
         "den versionen finns inte"},
        {{kYear, kVersion},
         R"({"year":2026,"name":"../slantfors-2026-20261216-115229.json"})",
         "den versionen finns inte"},
        {{kYear, kVersion},
         R"({"year":2026,"name":"slantfors-2026.json"})",
         "den versionen finns inte"},
        {{kYear, kVersion}, R"({"year":2026,"name":7})", invalid("name", kAText)},
        {{kRevision}, R"({"id":"0123456789ABCDEF"})", invalid("id", kARevisionId)},
        {{kRevision}, R"({"id":"0123456789abcde"})", invalid("id", kARevisionId)},
        {{kRevision}, R"({"id":"../../settings.json"})", invalid("id", kARevisionId)},
        {{kRevision}, R"({"id":12})", invalid("id", kARevisionId)},
        {{kYearFile}, R"({"name":"settings.json"})", "ingen årsfil: settings.json"},
        {{kYearFile},
         R"({"name":"../slantfors-2026.json"})",
         "ingen årsfil: ../slantfors-2026.json"},
        {{kYearFile},
         R"({"name":".slantfors-2026.json.tmp"})",
         "ingen årsfil: .slantfors-2026.json.tmp"},
        {{kConflictCopy}, R"({"name":"slantfors-2026.json"})", "ingen konfliktkopia"},
        {{kConflictCopy},
         R"({"name":"notes.sync-conflict-20261217-101500-ABCDEFG.txt"})",
         "ingen konfliktkopia"},
        // The first argument in the row's order that fails is the one told.
        {{kYear, kText}, R"({"year":-1,"data":5})", invalid("year", kAYear)},
        {{kYear, kText}, R"({"data":5})", missing("year")},
        {{kYear, kShortText, kFlag},
         R"({"year":1,"data":"12345","force":1})",
         "Texten är för lång (över 4 byte)"},
        {{kYear, kShortText, kFlag},
         R"({"year":1,"data":"1234","force":1})",
         invalid("force", kAFlag)},
    };
    // Each case parses its text the way the bridge would, then checks it against its own row
    // alone.
    for (const auto& c : cases) {
        const auto checked = check_arguments(kCommand, c.rules, json::parse(c.args));
        // Each failure prints the argument text, so the failing case can be found among the many.
        EXPECT_FALSE(checked.ok()) << c.args;
        EXPECT_EQ(checked.error(), c.error) << c.args;
    }
}

TEST(CommandArguments, ReadsEachTypeItsOwnWay) {
    // One row holds all four readable types. `force` is optional, so the cases that leave it out
    // read false.
    const std::vector<ArgumentRule> rules{kYear, kShortText, kFlag, kTexts};
    const struct {
        json args;
        // Read through `year()`, which takes no name: the row declares a single year.
        std::uint32_t year;
        const char* data;
        bool flag;
        std::vector<std::string> keep;
    } cases[] = {
        {json::parse(R"({"year":0,"data":"","keep":[]})"), 0, "", false, {}},
        {json::parse(R"({"year":4294967295,"data":"1234","force":true,"keep":["a","b"]})"),
         4294967295u,
         "1234",
         true,
         {"a", "b"}},
        {json{{"year", 2025}, {"data", "åä"}, {"force", false}, {"keep", {"x"}}},  // a signed int
         2025,
         "åä",
         false,
         {"x"}},
        {json::parse(R"({"year":2025,"data":"x","keep":[],"extra":{"ignored":true}})"),
         2025,
         "x",
         false,
         {}},
    };
    for (const auto& c : cases) {
        const auto checked = check_arguments(kCommand, rules, c.args);
        // ASSERT stops the case before `value()` is reached on a failed check, and prints the
        // refusal.
        ASSERT_TRUE(checked.ok()) << c.args.dump() << ": " << checked.error();
        EXPECT_EQ(checked.value().year(), c.year) << c.args.dump();
        EXPECT_EQ(checked.value().text("data"), c.data) << c.args.dump();
        EXPECT_EQ(checked.value().flag("force"), c.flag) << c.args.dump();
        // An empty JSON array reads as an empty vector, not as a missing argument.
        EXPECT_EQ(checked.value().texts("keep"), c.keep) << c.args.dump();
    }
}

// Each accepted name comes back unchanged from `text()`, with no normalising of the name.
TEST(CommandArguments, LetsThroughOnlyTheNamesOfTheirPattern) {
    const struct {
        ArgumentRule rule;
        const char* name;
    } cases[] = {
        {kVersion, "slantfors-2026-20261216-115229.json"},
        {kVersion, "slantfors-2026-20261216-115229-Vardagsrummet.json"},
        {kVersion, "slantfors-2026.json.kept-20261216T115229Z"},
        {kRevision, "0123456789abcdef"},
        {kYearFile, "slantfors-2026.json"},
        {kYearFile, "slantfors-2026.sync-conflict-20261217-101500-ABCDEFG.json"},
        {kConflictCopy, "slantfors-2026.sync-conflict-20261217-101500-ABCDEFG.json"},
        {kConflictCopy, "slantfors-2026 (conflicted copy 2026-12-17 101500).json"},
    };
    for (const auto& c : cases) {
        // The year goes first because a version name is checked against it, and 2026 is the year
        // in every version name below.
        const ArgumentRule rules[] = {kYear, c.rule};
        // The name argument is keyed by the rule's own name, so one loop covers `name` and `id`.
        const json args{{"year", 2026}, {c.rule.name, c.name}};
        const auto checked = check_arguments(kCommand, rules, args);
        ASSERT_TRUE(checked.ok()) << c.name << ": " << checked.error();
        EXPECT_EQ(checked.value().text(c.rule.name), c.name);
    }
}

// An empty row accepts `null`, an empty object, or an object with unknown members. A non-object
// such as `true` is still refused, in the first test.
TEST(CommandArguments, NothingDeclaredTakesNoArgumentsOrAnyObject) {
    for (const json& args : {json(nullptr), json::object(), json{{"unused", 1}}}) {
        EXPECT_TRUE(check_arguments(kCommand, {}, args).ok()) << args.dump();
    }
}

// Faults of the table, not of the page: they surface as the command's failure.
TEST(CommandArguments, AskingForWhatTheRowDoesNotDeclareThrows) {
    // The version is checked before the year it needs has been read. This is a fault in the row,
    // so it throws `std::logic_error` instead of returning a refusal.
    const ArgumentRule version_first[] = {kVersion, kYear};
    EXPECT_THROW(check_arguments(
                     kCommand, version_first,
                     json{{"name", "slantfors-2026.json.kept-20261216T115229Z"}, {"year", 2026}}),
                 std::logic_error);

    const ArgumentRule year_only[] = {kYear};
    const auto checked = check_arguments(kCommand, year_only, json{{"year", 2026}});
    ASSERT_TRUE(checked.ok());
    // Reading a name the row never declared throws rather than returning a default.
    EXPECT_THROW(checked.value().text("data"), std::logic_error);
    EXPECT_THROW(checked.value().texts("year"), std::logic_error);  // declared, other type
    // `force` has no optional default here, because the row never declared it.
    EXPECT_THROW(checked.value().flag("force"), std::logic_error);
}

}  // namespace
}  // namespace slantfors
