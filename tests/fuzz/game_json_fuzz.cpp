// Fuzz target: a game package's "game.json", read when the package is loaded at start. The text
// is reader-internal, so it goes in through the smallest public entry: a package holding it is
// mounted by loadGamePackage, which reads the orientation and the subpackage host from it.
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_targets.h"

#include "engine/core/ios/larch_native.h"
#include "engine/core/options.h"
#include "engine/services/fs/file_system.h"

#include <minizip/zip.h>

#include <memory>

namespace larch::fuzz {
namespace {

constexpr std::string_view kGameJsonFuzzHost = "https://cdn.test/{{JSON_SUBPACK_URL}}/{{GAME_ID}}";
constexpr std::string_view kGameJsonFuzzUnchanged = "https://cdn.test/{{JSON_SUBPACK_URL}}/g7";

struct GameJsonZipCloser {
    void operator()(void* zip) const { zipClose(static_cast<zipFile>(zip), nullptr); }
};

// A package with one stored entry "game.json" holding the bytes.
bool gameJsonFuzzWritePackage(const std::string& path, const uint8_t* data, size_t size) {
    std::unique_ptr<void, GameJsonZipCloser> zip(zipOpen64(path.c_str(), APPEND_STATUS_CREATE));
    if (!zip) return false;
    zip_fileinfo info{};
    if (zipOpenNewFileInZip64(zip.get(), "game.json", &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0) != ZIP_OK)
        return false;
    const bool written = size == 0 || zipWriteInFileInZip(zip.get(), data, static_cast<unsigned>(size)) == ZIP_OK;
    return zipCloseFileInZip(zip.get()) == ZIP_OK && written;
}

}  // namespace

bool fuzzGameJson(const uint8_t* data, size_t size) {
    static const bool quiet = (silenceLog(), true);
    (void)quiet;
    static const ScratchDir scratch("game-json");
    const std::string package = scratch.path() + "game.zip";
    require(gameJsonFuzzWritePackage(package, data, size), "the package can be written");

    // Nothing else may answer for "game.json": no key, no other package, an empty bundle.
    FileSystem::unloadArchives();
    FileSystem::setArchiveKey("");
    FileSystem::setBundleDirectory(scratch.path() + "bundle");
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

#ifdef LARCH_FUZZ_MAIN
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    larch::fuzz::fuzzGameJson(data, size);
    return 0;
}
#endif
