#pragma once
// A value or one error text. Errors in the platform-free layer are values: they
// travel to the page as the command's error text, never as exceptions.

#include <optional>
#include <string>
#include <utility>

namespace slantfors {

template <class T>
class Result {
  public:
    static Result success(T value) { return Result(std::move(value), {}); }
    static Result failure(std::string error) { return Result(std::nullopt, std::move(error)); }

    bool ok() const { return m_value.has_value(); }
    const T& value() const { return *m_value; }
    T& value() { return *m_value; }
    const std::string& error() const { return m_error; }

  private:
    Result(std::optional<T> value, std::string error)
        : m_value(std::move(value)), m_error(std::move(error)) {}
    std::optional<T> m_value;
    std::string m_error;
};

// For operations that succeed with nothing.
struct Unit {};
using Status = Result<Unit>;
inline Status ok_status() { return Status::success(Unit{}); }

}  // namespace slantfors
