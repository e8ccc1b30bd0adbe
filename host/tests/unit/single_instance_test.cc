#include "app/single_instance.hh"

#include <gtest/gtest.h>

#include "temp_home.hh"

namespace fs = std::filesystem;

namespace slantfors {
namespace {

using InstanceLockTest = test_support::TempHomeTest;

// flock locks belong to the open file, so a second open in this process stands
// for a second process.
TEST_F(InstanceLockTest, OneHolderAtATime) {
    const struct {
        const char* why;
        fs::path path;
    } cases[] = {
        {"a lock file made on first use", elsewhere() / "run" / "slantfors.lock"},
        {"a folder, as when there is no runtime folder", elsewhere() / "data"},
    };
    fs::create_directories(elsewhere() / "run");
    fs::create_directories(elsewhere() / "data");
    for (const auto& c : cases) {
        {
            const InstanceLock first(c.path);
            ASSERT_TRUE(first.opened()) << c.why;
            EXPECT_TRUE(first.held()) << c.why;
            const InstanceLock second(c.path);
            EXPECT_TRUE(second.opened()) << c.why;
            EXPECT_FALSE(second.held()) << c.why;
        }
        const InstanceLock after(c.path);
        EXPECT_TRUE(after.held()) << c.why << ": free again once the first ends";
    }
    EXPECT_EQ(names_in(elsewhere() / "data"), std::vector<std::string>{})
        << "nothing written into a locked folder";
    // Sticky, so that the runtime folder's clean-up leaves it while it is held.
    EXPECT_EQ(permissions_of(elsewhere() / "run" / "slantfors.lock"), 01600u);
}

// The caller then locks another place; nothing is held here.
TEST_F(InstanceLockTest, APlaceThatCannotBeMadeIsNotOpened) {
    const InstanceLock lock(elsewhere() / "missing" / "slantfors.lock");
    EXPECT_FALSE(lock.opened());
    EXPECT_FALSE(fs::exists(elsewhere() / "missing"));
}

}  // namespace
}  // namespace slantfors
