#pragma once
// What a command answers the page: its value, or the one error text the page's
// promise rejects with. Nothing crosses the bridge as an exception.

#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "app/result.hh"

namespace slantfors {

struct CommandOutcome {
    bool ok = false;
    nlohmann::json value;  // the command's value when ok (null for "nothing")
    std::string error;     // the command's or the bridge's error text otherwise
};

inline CommandOutcome refused(std::string error) {
    return CommandOutcome{false, nullptr, std::move(error)};
}

inline CommandOutcome answered(nlohmann::json value) {
    return CommandOutcome{true, std::move(value), {}};
}

// A result whose value travels as its own JSON value.
template <class T>
CommandOutcome outcome_of(const Result<T>& result) {
    if (!result.ok()) return refused(result.error());
    return answered(nlohmann::json(result.value()));
}

// Something that may be absent, as JSON null when it is.
inline nlohmann::json optional_json(const auto& value) {
    return value ? nlohmann::json(*value) : nlohmann::json();
}

}  // namespace slantfors
