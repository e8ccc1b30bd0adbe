/*
 * Checks the built-in asset tables against the source tree. Every interface asset must decompress
 * to the exact bytes of its file under ui, and the bridge script to its shell source. Lookups
 * match the stored path exactly, damaged input yields no value, and the content type follows the
 * file extension.
 */
#include "app/asset_table.hh"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace slantfors {
namespace {

// Reads in binary so bytes compare exactly; a missing file gives an empty string, which then fails
// the comparison rather than throwing.
std::string read_source(const std::filesystem::path& relative) {
    std::ifstream in(std::filesystem::path(SLANTFORS_SOURCE_DIR) / relative, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(AssetTable, EveryInterfaceFileDecompressesToItsSource) {
    ASSERT_FALSE(ui_assets().empty());
    for (const Asset& asset : ui_assets()) {
        SCOPED_TRACE(asset.path);
        auto bytes = decompress_asset(asset);
        ASSERT_TRUE(bytes.has_value());
        // Asset paths carry their leading slash, so "/index.html" reads from "ui/index.html" under
        // the source folder.
        EXPECT_EQ(*bytes, read_source(std::string("ui") + asset.path));
        // Compression may not grow an asset by 16 bytes or more over its original size.
        EXPECT_LT(asset.compressed_size, asset.original_size + 16);
    }
}

TEST(AssetTable, HoldsTheDocumentAndTheBridgeScript) {
    EXPECT_NE(find_asset(ui_assets(), "/index.html"), nullptr);
    // Lookup is an exact string match, not a suffix match.
    EXPECT_EQ(find_asset(ui_assets(), "index.html"), nullptr);  // paths keep their leading slash
    EXPECT_EQ(find_asset(ui_assets(), "/missing.js"), nullptr);
    const Asset* bridge = find_asset(bridge_assets(), "/bridge.js");
    ASSERT_NE(bridge, nullptr);
    EXPECT_EQ(decompress_asset(*bridge), read_source("host/src/shell/bridge.js"));
}

TEST(AssetTable, DamagedBytesDoNotDecompress) {
    const unsigned char garbage[] = {0xff, 0x00, 0x13, 0x37};
    const Asset broken{"/broken.js", garbage, sizeof garbage, 100};
    // Damaged input must give an empty optional, never partial bytes.
    EXPECT_FALSE(decompress_asset(broken).has_value());
}

TEST(AssetTable, ContentTypesFollowTheExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"/index.html", "text/html; charset=utf-8"},
        {"/css/matrix.css", "text/css; charset=utf-8"},
        {"/js/store.js", "text/javascript; charset=utf-8"},  // module scripts refuse other types
        {"/unknown.bin", "application/octet-stream"},
    };
    // Streaming `path` names the failing case in the test output.
    for (const auto& [path, type] : cases) EXPECT_EQ(content_type_for(path), type) << path;
}

}  // namespace
}  // namespace slantfors
