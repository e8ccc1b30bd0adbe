#pragma once
// A folder opened for listing, closed on every way out.

#include <dirent.h>

#include <filesystem>

namespace slantfors {

class FolderListing {
  public:
    // get() is null when the folder cannot be opened; errno then says why.
    explicit FolderListing(const std::filesystem::path& folder)
        : m_dir(::opendir(folder.c_str())) {}
    ~FolderListing() {
        if (m_dir != nullptr) ::closedir(m_dir);
    }
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;
    DIR* get() const { return m_dir; }

  private:
    DIR* m_dir;
};

}  // namespace slantfors
