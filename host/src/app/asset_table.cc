/*
 * Finds, unpacks and labels the interface files built into the executable. find_asset scans a
 * generated table for an exact path, decompress_asset inflates the Brotli bytes into a buffer of
 * the recorded size, and content_type_for picks a content type from the path's ending.
 */
#include "app/asset_table.hh"

#include <brotli/decode.h>

#include <array>
#include <utility>

namespace slantfors {

// Linear scan with an exact, case-sensitive comparison; the first match wins, and an unknown path
// gives null.
const Asset* find_asset(std::span<const Asset> table, std::string_view path) {
    for (const Asset& asset : table) {
        if (path == asset.path) return &asset;
    }
    return nullptr;
}

std::optional<std::string> decompress_asset(const Asset& asset) {
    std::string out(asset.original_size, '\0');
    std::size_t size = out.size();
    auto* dest = reinterpret_cast<uint8_t*>(out.data());
    // `size` goes in as the buffer's capacity and comes back as the bytes actually written, so the
    // comparison also rejects data that decodes shorter than recorded.
    if (BrotliDecoderDecompress(asset.compressed_size, asset.compressed, &size, dest) !=
            BROTLI_DECODER_RESULT_SUCCESS ||
        size != asset.original_size) {
        return std::nullopt;
    }
    return out;
}

std::string_view content_type_for(std::string_view path) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kTypes{{
        {".html", "text/html; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".json", "application/json"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".ico", "image/x-icon"},
    }};
    for (const auto& [extension, type] : kTypes) {
        // The first matching ending in table order wins: "/app.js" gives text/javascript, and
        // "/data.json" does not end in ".js", so it reaches the JSON entry.
        if (path.ends_with(extension)) return type;
    }
    return "application/octet-stream";
}

}  // namespace slantfors
