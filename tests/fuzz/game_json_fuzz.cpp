// Fuzz target: a game package's "game.json", read when the package is loaded at start. The text
// is reader-internal, so it goes in through the smallest public entry: a package holding it is
// mounted by loadGamePackage, which reads the orientation and the subpackage host from it.
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_targets.h"

#include "engine/core/ios/larch_native.h"
#include "engine/core/options.h"
#include "engine/services/fs/file_system.h"

#include "tests/support/temp_folder.h"
#include "tests/support/zip_writer.h"

#include <string>

namespace larch::fuzz {
namespace {

constexpr std::string_view kGameJsonFuzzHost = "https://cdn.test/{{JSON_SUBPACK_URL}}/{{GAME_ID}}";
constexpr std::string_view kGameJsonFuzzUnchanged = "https://cdn.test/{{JSON_SUBPACK_URL}}/g7";

}  // namespace

bool fuzzGameJson(const uint8_t* data, size_t size) {
    static const bool quiet = (silenceLog(), true);
    (void)quiet;
    static const testing::TempFolder scratch("fuzz-game-json");
    const std::string package = scratch.file("game.zip");
    // One stored entry "game.json" holding the bytes.
    require(testing::writeZipFile(package, {{"game.json", std::string(asText(data, size)), true, 0}}),
            "the package can be written");

    // Nothing else may answer for "game.json": no key, no other package, an empty bundle.
    FileSystem::unloadArchives();
    FileSystem::setArchiveKey("");
    FileSystem::setBundleDirectory(scratch.file("bundle"));
    Options::set("Entry", package);
    Options::set("wx.packHost", kGameJsonFuzzHost);
    Options::set("wx.gameId", "g7");
    LarchNative::loadGamePackage();
    const char* host = Options::getString("wx.packHost");
    require(host != nullptr, "the subpackage host is kept");
    const bool readUrl = std::string_view(host) != kGameJsonFuzzUnchanged;
    FileSystem::unloadArchives();
    return readUrl;
}

}  // namespace larch::fuzz

LARCH_FUZZ_ENTRY(fuzzGameJson)
