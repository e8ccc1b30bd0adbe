/*
 * These tests check that os_error_text formats an error number as the system's description
 * followed by "(os error N)", and that last_os_error_text does the same for the current errno. The
 * expected numbers are the Linux errno values.
 */
#include "app/os_error.hh"

#include <gtest/gtest.h>

#include <cerrno>

namespace slantfors {
namespace {

TEST(OsError, DescriptionThenNumber) {
    const struct {
        int error_number;
        const char* text;
    } cases[] = {
        {ENOENT, "No such file or directory (os error 2)"},
        {EACCES, "Permission denied (os error 13)"},
        {ENOTDIR, "Not a directory (os error 20)"},
        {EISDIR, "Is a directory (os error 21)"},
        {ENOSPC, "No space left on device (os error 28)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(os_error_text(c.error_number), c.text);
    }
}

TEST(OsError, LastErrorReadsErrno) {
    // errno is set directly, so the test needs no real failing call.
    errno = EISDIR;
    EXPECT_EQ(last_os_error_text(), "Is a directory (os error 21)");
}

}  // namespace
}  // namespace slantfors
