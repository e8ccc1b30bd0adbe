#include "app/command_arguments.hh"

#include <limits>
#include <optional>

#include "app/history.hh"
#include "app/kept_copies.hh"
#include "app/revision_store.hh"
#include "app/sync_names.hh"

namespace slantfors {
namespace {

using nlohmann::json;
using Checked = Result<CheckedArguments>;
using Value = CheckedArguments::Value;
// An argument's value, nothing for an optional one not given, or the refusal.
using Read = Result<std::optional<Value>>;

constexpr std::int64_t kLargestYear = std::numeric_limits<std::uint32_t>::max();

// The same words the history gives for a name it has no copy under: to the page
// a name of another year's pattern is a version that is not there.
constexpr std::string_view kNoSuchVersionText = "den versionen finns inte";

// Signed or unsigned storage depends on how the value was made (parsed text gives
// unsigned, a C++ int gives signed); only the number matters. A float is refused
// even when whole (2025.0): the page sends years as integers.
std::optional<std::uint32_t> as_year(const json& value) {
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number <= static_cast<std::uint64_t>(kLargestYear))
            return static_cast<std::uint32_t>(number);
    } else if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (number >= 0 && number <= kLargestYear) return static_cast<std::uint32_t>(number);
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>> as_texts(const json& value) {
    if (!value.is_array()) return std::nullopt;
    std::vector<std::string> texts;
    texts.reserve(value.size());
    for (const json& item : value) {
        if (!item.is_string()) return std::nullopt;
        texts.push_back(item.get<std::string>());
    }
    return texts;
}

// What the page should have sent, for the refusal of a value of the wrong type.
std::string_view expected(ArgumentType type) {
    switch (type) {
        case ArgumentType::year:
            return "ett heltal från 0 till 4294967295 väntades";
        case ArgumentType::flag:
            return "true eller false väntades";
        case ArgumentType::texts:
            return "en lista med texter väntades";
        case ArgumentType::revision_id:
            return "16 hexadecimala siffror (gemener) väntades";
        case ArgumentType::text:
        case ArgumentType::version_name:
        case ArgumentType::year_file_name:
        case ArgumentType::conflict_copy_name:
            break;
    }
    return "en text väntades";
}

class Checker {
  public:
    Checker(std::string_view command, const json& args) : m_command(command), m_args(args) {}

    Read read(const ArgumentRule& rule) {
        const json* value = find(rule.name);
        if (value == nullptr) {
            // An optional flag not given reads as false; nothing else has a default.
            if (rule.need == Need::optional) {
                if (rule.type == ArgumentType::flag) return Read::success(Value(false));
                return Read::success(std::nullopt);
            }
            return Read::failure("argumentet `" + std::string(rule.name) +
                                 "` saknas för kommandot `" + std::string(m_command) + "`");
        }
        switch (rule.type) {
            case ArgumentType::year: {
                const auto year = as_year(*value);
                if (!year) return invalid(rule);
                m_year = *year;
                return Read::success(Value(*year));
            }
            case ArgumentType::flag:
                if (!value->is_boolean()) return invalid(rule);
                return Read::success(Value(value->get<bool>()));
            case ArgumentType::texts: {
                auto texts = as_texts(*value);
                if (!texts) return invalid(rule);
                return Read::success(Value(std::move(*texts)));
            }
            default:
                break;
        }
        if (!value->is_string()) return invalid(rule);
        const std::string& text = value->get_ref<const std::string&>();
        if (rule.limit.bytes != 0 && text.size() > rule.limit.bytes) {
            return Read::failure(std::string(rule.limit.refusal));
        }
        if (auto refusal = check_name(rule, text)) return Read::failure(std::move(*refusal));
        return Read::success(Value(std::string_view(text)));
    }

  private:
    const json* find(std::string_view name) const {
        if (!m_args.is_object()) return nullptr;
        const auto found = m_args.find(name);
        return found == m_args.end() ? nullptr : &*found;
    }

    Read invalid(const ArgumentRule& rule) const { return Read::failure(invalid_text(rule)); }
    std::string invalid_text(const ArgumentRule& rule) const {
        return "felaktigt argument `" + std::string(rule.name) + "` för kommandot `" +
               std::string(m_command) + "`: " + std::string(expected(rule.type));
    }

    // A name that becomes part of a path is read here, before it can become one.
    std::optional<std::string> check_name(const ArgumentRule& rule, const std::string& name) const {
        switch (rule.type) {
            case ArgumentType::version_name:
                if (!m_year) {
                    throw std::logic_error("kommandot `" + std::string(m_command) +
                                           "` läser ett versionsnamn utan år före det");
                }
                if (history_copy_time(name, *m_year) || kept_copy_order(name, *m_year)) break;
                return std::string(kNoSuchVersionText);
            case ArgumentType::revision_id:
                if (is_revision_id(name)) break;
                return invalid_text(rule);
            case ArgumentType::year_file_name:
                if (read_year_file_name(name)) break;
                return "ingen årsfil: " + name;
            case ArgumentType::conflict_copy_name:
                if (const auto what = read_year_file_name(name); what && what->conflict) break;
                return std::string("ingen konfliktkopia");
            default:
                break;
        }
        return std::nullopt;
    }

    std::string_view m_command;
    const json& m_args;
    std::optional<std::uint32_t> m_year;  // once checked, for the names read against it
};

}  // namespace

const CheckedArguments::Value* CheckedArguments::find(std::string_view name) const {
    for (const auto& [named, value] : m_values) {
        if (named == name) return &value;
    }
    return nullptr;
}

Result<CheckedArguments> check_arguments(std::string_view command,
                                         std::span<const ArgumentRule> rules, const json& args) {
    // No arguments at all is fine for a command that takes none; anything else
    // that is not an object cannot carry named arguments.
    if (!args.is_object() && !args.is_null()) {
        return Checked::failure("felaktiga argument för kommandot `" + std::string(command) +
                                "`: ett objekt väntades");
    }
    Checker checker(command, args);
    CheckedArguments checked;
    for (const ArgumentRule& rule : rules) {
        auto read = checker.read(rule);
        if (!read.ok()) return Checked::failure(read.error());
        if (read.value()) checked.m_values.emplace_back(rule.name, std::move(*read.value()));
    }
    return Checked::success(std::move(checked));
}

}  // namespace slantfors
