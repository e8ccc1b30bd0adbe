#pragma once
// Each test gets its own HOME and working folder under a fresh temporary folder,
// so tests never see each other's files or the machine's real data.

#include <gtest/gtest.h>
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace slantfors::test_support {

class TempHomeTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    const std::filesystem::path& home() const { return m_home; }
    const std::filesystem::path& work() const { return m_work; }
    // A scratch folder outside HOME and the working folder, e.g. for backups.
    const std::filesystem::path& elsewhere() const { return m_elsewhere; }
    // Where the data and the configuration folder must be for this HOME (not
    // created by asking), the settings file in the latter, and the folder
    // earlier versions kept everything in.
    std::filesystem::path expected_data_folder() const;
    std::filesystem::path expected_config_folder() const;
    std::filesystem::path expected_settings_file() const;
    std::filesystem::path old_data_folder() const;

    static void write_bytes(const std::filesystem::path& file, const std::string& bytes);
    static std::string read_bytes(const std::filesystem::path& file);
    static mode_t permissions_of(const std::filesystem::path& file);
    // Every name in the folder, hidden ones included, sorted.
    static std::vector<std::string> names_in(const std::filesystem::path& folder);
    // Permission bits do not stop root, so tests that rely on them skip under root.
    static bool running_as_root();

  private:
    std::filesystem::path m_root;
    std::filesystem::path m_home;
    std::filesystem::path m_work;
    std::filesystem::path m_elsewhere;
    std::optional<std::string> m_saved_home;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved_variables;
    std::filesystem::path m_saved_cwd;
};

// Sets the process umask for the life of the object.
class ScopedUmask {
  public:
    explicit ScopedUmask(mode_t mask);
    ~ScopedUmask();
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

  private:
    mode_t m_saved;
};

}  // namespace slantfors::test_support

#define SKIP_WHEN_ROOT()                                                                    \
    do {                                                                                    \
        if (::slantfors::test_support::TempHomeTest::running_as_root()) {                   \
            GTEST_SKIP() << "permission bits do not stop root; run as an ordinary user to " \
                            "check this refusal";                                           \
        }                                                                                   \
    } while (false)
