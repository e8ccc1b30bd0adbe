#pragma once
// The interface files, Brotli-compressed into the executable at build time.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace slantfors {

struct Asset {
    const char* path;  // absolute within its root, leading slash: "/index.html"
    const unsigned char* compressed;
    std::size_t compressed_size;
    std::size_t original_size;
};

// Generated tables (see host/tools/embed_assets.cc).
std::span<const Asset> ui_assets();
std::span<const Asset> bridge_assets();

const Asset* find_asset(std::span<const Asset> table, std::string_view path);

// The original bytes, or nothing when the stored bytes do not decompress to the recorded size.
std::optional<std::string> decompress_asset(const Asset& asset);

// Content type by file extension; module scripts need a JavaScript type to load.
std::string_view content_type_for(std::string_view path);

}  // namespace slantfors
