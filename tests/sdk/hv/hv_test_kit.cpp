// Shared pieces of the account SDK tests.
#include "tests/sdk/hv/hv_test_kit.h"

#include "sdk/hv/core/scrambler.h"

#include "platform/foundation/base64.h"
#include "platform/foundation/gzip.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

namespace hv::testing {

// Builds what the account SDK tests share: a key table shuffled from a seed, made-up settings,
// gzip helpers, encoded server bodies and a fixture folder with its plist. The same seed gives the
// same table within a build, so separate calls agree on the keys. A body can be read back only
// with the table it was scrambled with.
KeyTable testKeyTable(unsigned seed) {
    std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789#%";
    std::mt19937 random(seed);
    std::shuffle(alphabet.begin(), alphabet.end(), random);
    return *keyTableFrom(alphabet);
}

Settings testSettings(const std::string& baseAddress) {
    Settings settings;
    settings.baseAddress = baseAddress;
    settings.boxAppScheme = "boxapp";
    settings.refererOrigin = "http://pay.example.invalid";
    settings.boxWelcomePage = "http://box.example.invalid/welcome";
    settings.keyTable = testKeyTable();
    settings.appKey = "t3st#Key%";
    return settings;
}

std::vector<std::uint8_t> gzip(std::string_view text) {
    return platform::gzipCompress(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())).bytes;
}

std::string gunzip(const std::vector<std::uint8_t>& bytes) {
    const platform::GzipResult plain = platform::gzipDecompress(bytes);
    return std::string(plain.bytes.begin(), plain.bytes.end());
}

// The steps run from the inside out: base64, then scrambling with the keys, then gzip. A reader
// has to undo them in reverse.
std::vector<std::uint8_t> serverBody(std::string_view json, const KeyTable& keys) {
    return gzip(scrambleText(platform::base64Encode(json), keys));
}

SdkFixture::SdkFixture() {
    // The folder must exist first, because ofstream creates no directories. The stream is a
    // temporary, so the file is written and closed when the statement ends.
    std::filesystem::create_directories(folder.file("bundle"));
    std::ofstream(folder.file("bundle/HV.plist"))
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>HOLVET_APPID</key><string>app-7</string><key>HOLVET_GAMEID</key><string>g-42</string>"
           "<key>HOLVET_AGENT</key><string>agent-1</string><key>HOLVET_APPKEY</key><string>unused</string>"
           "</dict></plist>\n";
}

}  // namespace hv::testing
