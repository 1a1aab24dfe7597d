/*
 * Tests the embedded asset table and the page protocol served from it. The real table must find
 * exactly its own keys, hold one complete Brotli stream per record, and carry one SHA-256 source
 * hash per script in record order. TestTable builds small tables in memory to drive serve_page
 * through path normalisation and the start-page fallback. decode_stream and content_type_for are
 * checked directly on crafted input.
 */
#include <glib.h>
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>

#include "assets/asset_store.h"
#include "assets/content_type.h"
#include "assets/page_protocol.h"
#include "test_table.h"

namespace qs::assets {
namespace {

using testing::TestTable;

// Copies decoded bytes into a string so that bodies compare against literal text.
std::string text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

const std::string kIndex = "<!doctype html><html><head><meta charset=\"UTF-8\"></head><body></body></html>";

// The optional argument replaces the script's stored bytes, planting a stream that does not decode
// while the other four files stay valid.
TestTable page_table(std::vector<std::uint8_t> damaged_script = {}) {
  return TestTable({{"/index.html", kIndex, {}},
                    {"/assets/app.js", "console.log(1)", std::move(damaged_script)},
                    {"/assets/app.css", "body{}", {}},
                    {"/guide/index.html", "<p>guide</p>", {}},
                    {"/about.html", "<p>about</p>", {}}});
}

TEST(EmbeddedTable, FindsEveryKeyAndNothingElse) {
  const AssetTable& table = embedded_asset_table();
  ASSERT_FALSE(table.records.empty());
  for (const auto& record : table.records) {
    const std::string key(record.key);
    EXPECT_EQ(table.find(key), &record) << key;
    std::string one_byte_off = key;
    // Flipping the low bit of the last character, adding one, or dropping one must all miss: the
    // lookup has to compare the whole stored key, not just reach a slot.
    one_byte_off.back() = static_cast<char>(one_byte_off.back() ^ 1);
    EXPECT_EQ(table.find(one_byte_off), nullptr) << one_byte_off;
    EXPECT_EQ(table.find(key + "x"), nullptr) << key;
    EXPECT_EQ(table.find(key.substr(0, key.size() - 1)), nullptr) << key;
  }
  // The empty string is absent too.
  EXPECT_EQ(table.find(""), nullptr);
}

TEST(EmbeddedTable, EveryRecordIsOneCompleteStreamAndScriptsAreHashed) {
  const AssetTable& table = embedded_asset_table();
  std::size_t scripts = 0;
  for (const auto& record : table.records) {
    // Every record must decode completely, with no truncation and no trailing bytes.
    EXPECT_TRUE(decode_stream(record.data).has_value()) << record.key;
    if (record.key.ends_with(".js")) ++scripts;
  }
  ASSERT_EQ(table.script_hashes.size(), scripts);
  for (const auto& hash : table.script_hashes) {
    // 53 characters: 8 for the quote and sha256-, 44 of Base64 for a 32-byte digest ending in =,
    // and the closing quote.
    EXPECT_EQ(hash.value.size(), 53u);
    EXPECT_TRUE(hash.value.starts_with("'sha256-") && hash.value.ends_with("='")) << hash.value;
  }
  // Only scripts are hashed; the embedded table carries no page hashes.
  EXPECT_TRUE(table.page_hashes.empty());
  EXPECT_NE(table.find("/index.html"), nullptr);
}

// Builds the quoted source form a Content-Security-Policy uses: the SHA-256 of the decoded bytes,
// Base64-encoded and wrapped in 'sha256-…'.
std::string sha256_source(const std::vector<std::uint8_t>& bytes) {
  GChecksum* sum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(sum, bytes.data(), static_cast<gssize>(bytes.size()));
  guint8 digest[32];
  gsize length = sizeof digest;
  // length goes in as the buffer size, as g_checksum_get_digest requires, and comes back as the 32
  // bytes written.
  g_checksum_get_digest(sum, digest, &length);
  g_checksum_free(sum);
  gchar* b64 = g_base64_encode(digest, length);
  std::string value = "'sha256-" + std::string(b64) + "'";
  g_free(b64);
  return value;
}

// The page is split into chunks that load one another by name: whatever the start page or any
// script names must be a key of the table, served by the same lookup, and every script carries
// the hash of its own bytes, in table order.
TEST(EmbeddedTable, EveryFileThePageNamesIsStoredAndEveryScriptIsHashed) {
  const AssetTable& table = embedded_asset_table();
  const EmbeddedAssets assets(table);
  // Vite's names: the file's own name, a dash and eight characters of content hash.
  const std::regex named(R"((?:\./|assets/)([A-Za-z0-9_]+-[A-Za-z0-9_-]{8}\.(?:js|css|mp3|gif))(?![A-Za-z0-9_]))");
  // The regex captures names such as app-1a2B3c4D.js after ./ or assets/. Its lookahead rejects a
  // match followed by further name characters, so .json is not read as .js.
  std::set<std::string> names;
  std::size_t script = 0;
  for (const auto& record : table.records) {
    const std::string key(record.key);
    // Only scripts and HTML can name other files, so style sheets and media are skipped in the
    // name scan.
    if (!key.ends_with(".js") && !key.ends_with(".html")) continue;
    const auto decoded = decode_stream(record.data);
    ASSERT_TRUE(decoded.has_value()) << key;
    const std::string source = text(*decoded);
    for (auto it = std::sregex_iterator(source.begin(), source.end(), named); it != std::sregex_iterator(); ++it)
      names.insert((*it)[1].str());
    if (key.ends_with(".js")) {
      // Hashes pair with scripts by position, so the number of .js records and the hash list must
      // stay in step; the bound keeps the index inside the list.
      ASSERT_LT(script, table.script_hashes.size());
      EXPECT_EQ(table.script_hashes[script++].value, sha256_source(*decoded)) << key;
    }
  }
  EXPECT_EQ(script, table.script_hashes.size());
  // More than three distinct names guards against the regex quietly matching nothing.
  EXPECT_GT(names.size(), 3u) << "the page names fewer files than it has";
  for (const auto& name : names) {
    const std::string key = "/assets/" + name;
    ASSERT_NE(table.find(key), nullptr) << key << " is named by the page but not stored";
    // Each named file must also come back from serve_page with status 200, and scripts must carry
    // text/javascript.
    const auto response = serve_page(assets, key);
    EXPECT_EQ(response.status, 200) << key;
    if (key.ends_with(".js")) {
      EXPECT_EQ(response.content_type, "text/javascript") << key;
    }
  }
}

// Every record is served and typed by its extension, and all five kinds must occur, so an unmapped
// extension or a missing kind of file fails.
TEST(EmbeddedTable, EveryPageFileIsServedWithItsType) {
  const EmbeddedAssets assets(embedded_asset_table());
  const std::map<std::string, std::string> by_extension = {{".css", "text/css"},  {".js", "text/javascript"},
                                                           {".html", "text/html"}, {".mp3", "audio/mpeg"},
                                                           {".gif", "image/gif"}};
  std::set<std::string> seen;
  for (const auto& record : embedded_asset_table().records) {
    const std::string key(record.key);
    // Takes the text from the last dot, e.g. .css from /assets/app.css.
    const std::string ext = key.substr(key.rfind('.'));
    const auto response = serve_page(assets, key);
    ASSERT_EQ(response.status, 200) << key;
    ASSERT_TRUE(by_extension.count(ext)) << "unexpected page file " << key;
    EXPECT_EQ(response.content_type, by_extension.at(ext)) << key;
    seen.insert(ext);
  }
  EXPECT_EQ(seen.size(), by_extension.size()) << "the page lacks a kind of file it should have";
}

// Decoding is all or nothing. Half of a stream, a stream with one zero byte appended, and four
// 0xFF bytes each give no value rather than a partial buffer.
TEST(Decode, DamagedOrTruncatedStreamsAreAbsentNeverPartial) {
  const auto good = testing::brotli(std::string(100000, 'q') + "tail");
  ASSERT_TRUE(decode_stream(good).has_value());
  auto truncated = good;
  truncated.resize(truncated.size() / 2);
  EXPECT_FALSE(decode_stream(truncated).has_value());
  auto trailing = good;
  trailing.push_back(0);
  EXPECT_FALSE(decode_stream(trailing).has_value());
  const std::vector<std::uint8_t> garbage = {0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_FALSE(decode_stream(garbage).has_value());
}

TEST(Decode, LargeFileComesBackWhole) {
  std::string raw;
  // Fifty thousand numbers below 10007, each followed by a comma, about a quarter of a megabyte
  // that must round-trip exactly.
  for (int i = 0; i < 50000; ++i) raw += std::to_string(i * 7919 % 10007) + ",";
  const auto decoded = decode_stream(testing::brotli(raw));
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(text(*decoded), raw);
}

struct Resolution {
  const char* path;
  const char* expect_body;
  const char* expect_type;
};

class PageProtocol : public ::testing::TestWithParam<Resolution> {};

// Each path is served from a fresh in-memory table and must come back 200 with the listed body and
// type.
TEST_P(PageProtocol, ResolvesThroughTheFallbackChain) {
  const TestTable files = page_table();
  const EmbeddedAssets assets(files.table());
  const auto response = serve_page(assets, GetParam().path);
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(text(response.body), GetParam().expect_body);
  EXPECT_EQ(response.content_type, GetParam().expect_type);
}

// The root and the empty path give index.html. A trailing slash, an encoded slash, backslashes and
// doubled separators all reduce to the same key. /about and /guide find about.html and
// guide/index.html.
INSTANTIATE_TEST_SUITE_P(
    Paths, PageProtocol,
    ::testing::Values(Resolution{"/", kIndex.c_str(), "text/html"}, Resolution{"", kIndex.c_str(), "text/html"},
                      Resolution{"/index.html", kIndex.c_str(), "text/html"},
                      Resolution{"/assets/app.js", "console.log(1)", "text/javascript"},
                      Resolution{"/assets/app.css", "body{}", "text/css"},
                      Resolution{"/assets/app.css/", "body{}", "text/css"},
                      Resolution{"/assets%2Fapp.css", "body{}", "text/css"},
                      Resolution{"/assets\\app.css", "body{}", "text/css"},
                      // Empty segments are not part of the key: the file itself, not the start
                      // page typed by the requested extension.
                      Resolution{"/assets//app.js", "console.log(1)", "text/javascript"},
                      Resolution{"//assets/app.js", "console.log(1)", "text/javascript"},
                      Resolution{"/assets\\\\app.js", "console.log(1)", "text/javascript"},
                      Resolution{"/assets/\\/app.css", "body{}", "text/css"},
                      Resolution{"/about", "<p>about</p>", "text/html"},
                      Resolution{"/guide", "<p>guide</p>", "text/html"},
                      // Unknown paths (an icon the web view asks for by itself) get the start page,
                      // typed by the requested path.
                      Resolution{"/favicon.ico", kIndex.c_str(), "image/vnd.microsoft.icon"},
                      Resolution{"/missing/page", kIndex.c_str(), "text/html"},
                      Resolution{"/%FF%FE", kIndex.c_str(), "text/html"}));

// A script whose stored stream does not decode gets the start page's body with status 200, but
// keeps the type of the requested path.
TEST(PageProtocolFailures, DamagedStreamFallsBackToTheStartPage) {
  const TestTable files = page_table({0x1B, 0x2A, 0x00, 0x00});
  const EmbeddedAssets assets(files.table());
  const auto response = serve_page(assets, "/assets/app.js");
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(text(response.body), kIndex);
  EXPECT_EQ(response.content_type, "text/javascript");
}

// Only when the start page itself cannot be decoded does the fallback end in 500 with text/plain,
// naming the requested path without its leading slash. A decodable file is still served.
TEST(PageProtocolFailures, FiveHundredOnlyWhenTheStartPageCannotBeDecoded) {
  const TestTable files({{"/index.html", "", {0xDE, 0xAD}}, {"/a.css", "x{}", {}}});
  const EmbeddedAssets assets(files.table());
  EXPECT_EQ(serve_page(assets, "/a.css").status, 200);
  const auto response = serve_page(assets, "/nothing/here");
  EXPECT_EQ(response.status, 500);
  EXPECT_EQ(response.content_type, "text/plain");
  EXPECT_EQ(text(response.body), "asset not found: nothing/here");
}

// url_path keeps only the path: the query and fragment are cut, an address with no path gives the
// empty string, and a bare path passes through.
TEST(UrlPath, TakesThePathOfAnAddress) {
  EXPECT_EQ(url_path("quillstreak://localhost/assets/a.js?v=1#x"), "/assets/a.js");
  EXPECT_EQ(url_path("quillstreak://localhost"), "");
  EXPECT_EQ(url_path("quillstreak://localhost/"), "/");
  EXPECT_EQ(url_path("/plain/path"), "/plain/path");
}

struct TypeCase {
  const char* path;
  std::string content;
  const char* type;
};

class ContentTypes : public ::testing::TestWithParam<TypeCase> {};

TEST_P(ContentTypes, SniffedBinaryWinsElseExtension) {
  const auto& c = GetParam();
  const std::vector<std::uint8_t> bytes(c.content.begin(), c.content.end());
  EXPECT_EQ(content_type_for(c.path, bytes), c.type);
}

// PNG and zip signatures set the type under .png and .bin. An .svg whose bytes start like a GIF
// stays image/svg+xml. An unknown or missing extension falls back to text/html.
INSTANTIATE_TEST_SUITE_P(
    Table, ContentTypes,
    ::testing::Values(TypeCase{"a.mp3", std::string("ID3\x04\x00", 5), "audio/mpeg"},
                      TypeCase{"a.mp3", std::string("\xFF\xFB\x94\x64", 4), "audio/mpeg"},
                      TypeCase{"a.gif", "GIF89a....", "image/gif"}, TypeCase{"a.css", "body{}", "text/css"},
                      TypeCase{"a.js", "let x", "text/javascript"}, TypeCase{"a.mjs", "let x", "text/javascript"},
                      TypeCase{"a.html", "<p>", "text/html"}, TypeCase{"a.json", "{}", "application/json"},
                      TypeCase{"a.txt", "hi", "text/plain"}, TypeCase{"a.unknown", "hi", "text/html"},
                      TypeCase{"a.svg", "GIF89a", "image/svg+xml"}, TypeCase{"noext", "hi", "text/html"},
                      TypeCase{"x.png", std::string("\x89PNG\r\n\x1A\n", 8), "image/png"},
                      TypeCase{"x.bin", std::string("PK\x03\x04", 4), "application/zip"}));

}  // namespace
}  // namespace qs::assets
