#include "app/os_error.hh"

#include <cerrno>
#include <cstring>

namespace slantfors {
namespace {

// strerror_r comes in two shapes (GNU returns the text, XSI fills the buffer);
// overloads pick whichever this C library declares.
[[maybe_unused]] const char* message_of(char* gnu_result, const char*) { return gnu_result; }
[[maybe_unused]] const char* message_of(int xsi_result, const char* buffer) {
    return xsi_result == 0 ? buffer : "Unknown error";
}

}  // namespace

std::string os_error_text(int error_number) {
    char buffer[256] = {};
    const char* description = message_of(strerror_r(error_number, buffer, sizeof buffer), buffer);
    return std::string(description) + " (os error " + std::to_string(error_number) + ")";
}

std::string last_os_error_text() { return os_error_text(errno); }

}  // namespace slantfors
