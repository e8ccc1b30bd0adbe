/*
 * Builds error texts of the form "description (os error N)" and reads such texts back into short
 * Swedish ones. The number mark is what ties the two together: os_error_text writes it, and
 * swedish_os_error_text finds the last one, reads the number after it and looks that up in a small
 * table, falling back to a general text.
 */
#include "app/os_error.hh"

#include <cerrno>
#include <charconv>
#include <cstring>

namespace slantfors {
namespace {

// strerror_r comes in two shapes (GNU returns the text, XSI fills the buffer);
// overloads pick whichever this C library declares.
[[maybe_unused]] const char* message_of(char* gnu_result, const char*) { return gnu_result; }
// The XSI form fills the buffer only on success; on an error result the buffer is not used and a
// fixed text is answered.
[[maybe_unused]] const char* message_of(int xsi_result, const char* buffer) {
    return xsi_result == 0 ? buffer : "Unknown error";
}

// Shared by the writer and the reader, so changing it changes what swedish_os_error_text
// recognizes.
constexpr std::string_view kNumberMark = "(os error ";

struct Meaning {
    int number;
    const char* text;
};

// EACCES and EPERM read the same to the user; numbers not listed get the general "systemet gav ett
// fel".
constexpr Meaning kSwedishMeanings[] = {
    {ENOENT, "mappen finns inte"},
    {EACCES, "behörighet saknas"},
    {EPERM, "behörighet saknas"},
    {ENOSPC, "disken är full"},
    {EDQUOT, "diskkvoten är slut"},
    {EROFS, "platsen är skrivskyddad"},
    {ENOTDIR, "en del av sökvägen är ingen mapp"},
    {EISDIR, "namnet är en mapp"},
    {ENAMETOOLONG, "namnet är för långt"},
    {ELOOP, "sökvägen har för många länkar"},
    {EEXIST, "filen finns redan"},
    {EIO, "ett läs- eller skrivfel på disken"},
};

}  // namespace

std::string os_error_text(int error_number) {
    // Zeroed so the buffer is a terminated text whichever form strerror_r has.
    char buffer[256] = {};
    const char* description = message_of(strerror_r(error_number, buffer, sizeof buffer), buffer);
    return std::string(description) + " " + std::string(kNumberMark) +
           std::to_string(error_number) + ")";
}

std::string last_os_error_text() { return os_error_text(errno); }

std::string swedish_os_error_text(std::string_view os_error) {
    // The last mark is taken, so the number is read from the end. "Permission denied (os error
    // 13)" gives 13, from_chars stopping at ")", and becomes "behörighet saknas (fel 13)".
    const auto at = os_error.rfind(kNumberMark);
    int number = 0;
    if (at == std::string_view::npos || std::from_chars(os_error.data() + at + kNumberMark.size(),
                                                        os_error.data() + os_error.size(), number)
                                                .ec != std::errc()) {
        // Reached when there is no mark or no digits follow it.
        return "okänt fel";
    }
    const char* meaning = "systemet gav ett fel";
    for (const Meaning& known : kSwedishMeanings) {
        if (known.number == number) meaning = known.text;
    }
    return std::string(meaning) + " (fel " + std::to_string(number) + ")";
}

}  // namespace slantfors
