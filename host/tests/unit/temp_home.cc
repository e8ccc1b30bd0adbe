/*
 * Gives each test its own temporary root holding home, work and elsewhere folders, and points HOME
 * and the working directory into it while the test runs. SetUp saves HOME, the XDG folder
 * variables and the working directory before changing them. TearDown restores all of them and only
 * then deletes the root, after giving folder owners back any rights a test took away. Static
 * helpers write, read, list and inspect files for assertions, and ScopedUmask changes the process
 * umask for one scope.
 */
#include "temp_home.hh"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/paths.hh"

namespace fs = std::filesystem;

namespace slantfors::test_support {
namespace {

// Set by the machine's session, they would put the tests' files beside the
// user's own; every test starts from the defaults below its own HOME.
constexpr const char* kFolderVariables[] = {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"};

// Tests make folders read-only; give the owner its rights back so they can be removed.
void make_removable(const fs::path& root) {
    std::error_code ignored;
    // The root comes first: without read and execute rights on it, the iterator could not list
    // what is inside.
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ignored);
    // The iterator descends into a folder only on the increment after that folder is visited, so
    // each folder has its rights back before the walk enters it.
    for (auto it = fs::recursive_directory_iterator(root, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        // Links are skipped so that only folders inside the root change. Files need nothing, since
        // removing them depends on their folder's rights.
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
    }
}

}  // namespace

void TempHomeTest::SetUp() {
    // mkdtemp fills in the six X characters in place, so pattern then names the created folder. A
    // failed ASSERT returns from SetUp early.
    std::string pattern = (fs::temp_directory_path() / "slantfors-unit-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_root = pattern;
    m_home = m_root / "home";
    m_work = m_root / "work";
    m_elsewhere = m_root / "elsewhere";
    fs::create_directories(m_home);
    fs::create_directories(m_work);
    fs::create_directories(m_elsewhere);

    // An unset HOME stays nullopt, so TearDown unsets it again instead of setting it to an empty
    // value.
    if (const char* home = std::getenv("HOME")) m_saved_home = home;
    // Every XDG variable is saved, whether set or not, and then unset, so the application falls
    // back to folders below HOME, which is what expected_data_folder and expected_config_folder
    // assume.
    for (const char* variable : kFolderVariables) {
        const char* value = std::getenv(variable);
        m_saved_variables.emplace_back(variable,
                                       value ? std::optional<std::string>(value) : std::nullopt);
        ::unsetenv(variable);
    }
    m_saved_cwd = fs::current_path();
    ASSERT_EQ(::setenv("HOME", m_home.c_str(), 1), 0);
    fs::current_path(m_work);
    stay_in_old_data_dir(false);
}

void TempHomeTest::TearDown() {
    if (m_saved_home) {
        ::setenv("HOME", m_saved_home->c_str(), 1);
    } else {
        ::unsetenv("HOME");
    }
    for (const auto& [variable, value] : m_saved_variables) {
        if (value) {
            ::setenv(variable.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(variable.c_str());
        }
    }
    m_saved_variables.clear();
    stay_in_old_data_dir(false);
    std::error_code ignored;
    // The error_code overloads keep TearDown from throwing when the saved folder or the root has
    // gone.
    fs::current_path(m_saved_cwd, ignored);
    make_removable(m_root);
    fs::remove_all(m_root, ignored);
}

fs::path TempHomeTest::expected_data_folder() const {
    return m_home / ".local" / "share" / "slantfors";
}

fs::path TempHomeTest::expected_config_folder() const { return m_home / ".config" / "slantfors"; }

fs::path TempHomeTest::expected_settings_file() const {
    return expected_config_folder() / "settings.json";
}

fs::path TempHomeTest::old_data_folder() const {
    return m_home / "Library" / "Application Support" / "Slantfors";
}

void TempHomeTest::write_bytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << "could not write " << file;
}

std::string TempHomeTest::read_bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    EXPECT_TRUE(in.good()) << "could not read " << file;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

mode_t TempHomeTest::permissions_of(const fs::path& file) {
    struct stat info {};
    EXPECT_EQ(::stat(file.c_str(), &info), 0) << file;
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type. For
    // example, a regular file with st_mode 0100600 gives 0600.
    return info.st_mode & 07777;
}

std::vector<std::string> TempHomeTest::names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool TempHomeTest::running_as_root() { return ::geteuid() == 0; }

ScopedUmask::ScopedUmask(mode_t mask) : m_saved(::umask(mask)) {}
ScopedUmask::~ScopedUmask() { ::umask(m_saved); }

}  // namespace slantfors::test_support
