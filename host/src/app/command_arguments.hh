#pragma once
// The arguments a command takes, declared once in its row of the command table,
// and the one check that reads them from the page's argument object before the
// command runs. Everything the page sends is refused here when it is of the
// wrong type or shape, so no file is touched for it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/result.hh"
#include "app/year_size.hh"

namespace slantfors {

enum class ArgumentType {
    year,                // an integer from 0 to 2^32 − 1; a float is refused even when whole
    text,                // any string
    flag,                // true or false
    texts,               // a list of strings
    version_name,        // a dated or kept copy's name of the year given before it
    revision_id,         // sixteen lowercase hexadecimal digits
    year_file_name,      // a year file's or a conflict copy's name, nothing else
    conflict_copy_name,  // a conflict copy's name, nothing else
};

enum class Need { required, optional };

// The most bytes a text may hold, and what the page is told when it holds more.
struct SizeLimit {
    std::size_t bytes = 0;  // 0: no limit of its own (the bridge still has one)
    std::string_view refusal;
};

// A year's text, as saved or kept anywhere.
inline constexpr SizeLimit kYearTextLimit{kLargestYearBytes,
                                          "Året är för stort för att sparas (över 32 MiB)"};

struct ArgumentRule {
    std::string_view name;
    ArgumentType type = ArgumentType::text;
    Need need = Need::required;
    SizeLimit limit{};
};

// A command's arguments in the order they are checked: the first that fails is
// the one the page hears of. A version name is read against the year, so the
// year comes before it.
class ArgumentList {
  public:
    static constexpr std::size_t kMost = 4;

    constexpr ArgumentList() = default;
    constexpr ArgumentList(std::initializer_list<ArgumentRule> rules) {
        // Thrown while the table is compiled: a row with too many arguments
        // does not build.
        if (rules.size() > kMost) throw std::length_error("too many arguments for one command");
        for (const ArgumentRule& rule : rules) m_rules[m_count++] = rule;
    }

    constexpr std::span<const ArgumentRule> rules() const { return {m_rules.data(), m_count}; }

  private:
    std::array<ArgumentRule, kMost> m_rules{};
    std::size_t m_count = 0;
};

// The arguments once checked, each of the type its rule names. Texts point into
// the page's argument object, which outlives the command's run.
class CheckedArguments {
  public:
    std::uint32_t year() const { return get<std::uint32_t>("year"); }
    // Also for the names a version, revision or year file goes by.
    std::string_view text(std::string_view name) const { return get<std::string_view>(name); }
    // An optional flag that was not given is false.
    bool flag(std::string_view name) const { return get<bool>(name); }
    const std::vector<std::string>& texts(std::string_view name) const {
        return get<std::vector<std::string>>(name);
    }

    using Value = std::variant<std::uint32_t, std::string_view, bool, std::vector<std::string>>;

  private:
    const Value* find(std::string_view name) const;
    // Asking for what the table does not declare is a fault of the table, not of
    // the page; run_command turns it into the command's error text.
    template <class T>
    const T& get(std::string_view name) const {
        const Value* value = find(name);
        if (value == nullptr || !std::holds_alternative<T>(*value)) {
            throw std::logic_error("argumentet `" + std::string(name) +
                                   "` finns inte bland kommandots argument");
        }
        return std::get<T>(*value);
    }

    std::vector<std::pair<std::string_view, Value>> m_values;

    friend Result<CheckedArguments> check_arguments(std::string_view command,
                                                    std::span<const ArgumentRule> rules,
                                                    const nlohmann::json& args);
};

// Reads `args` (an object, or null for none) by `rules`; members not named there
// are ignored. Fails with the Swedish text the page is given.
Result<CheckedArguments> check_arguments(std::string_view command,
                                         std::span<const ArgumentRule> rules,
                                         const nlohmann::json& args);

}  // namespace slantfors
