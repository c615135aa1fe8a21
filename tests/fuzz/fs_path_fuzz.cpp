// Fuzz target: the classification of script file-system paths and where they land on disk.
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_targets.h"

#include "engine/services/fs/file_system.h"
#include "engine/services/fs/fs_path.h"
#include "tests/support/temp_folder.h"

namespace larch::fuzz {
namespace {

// Area roots below a scratch folder, so that disk paths are made as in a running engine.
const std::string& fsPathFuzzRoot() {
    static const testing::TempFolder scratch("fuzz-fs-path");
    static const std::string root = scratch.file("");
    require(scratch.valid(), "a scratch folder can be made");
    if (FileSystem::userRoot() != root + "user/") {
        FileSystem::setWorkDirectory(root);
        FileSystem::createRoots();
    }
    return root;
}

const std::string& fsPathFuzzAreaRoot(int kind) {
    switch (kind) {
    case FsPath::kUser: return FileSystem::userRoot();
    case FsPath::kCache: return FileSystem::cacheRoot();
    case FsPath::kTmp: return FileSystem::tmpRoot();
    default: return FileSystem::packageRoot();
    }
}

}  // namespace

bool fuzzFsPath(const uint8_t* data, size_t size) {
    static const bool quiet = (silenceLog(), true);
    (void)quiet;
    fsPathFuzzRoot();
    const std::string_view text = asText(data, size);
    const FsPath path(text);
    require(path.kind >= FsPath::kPackage && path.kind <= FsPath::kInvalid, "a path has a known kind");
    if (text.find('\0') != std::string_view::npos) require(path.kind == FsPath::kInvalid, "a NUL makes a path invalid");
    if (path.kind != FsPath::kInvalid) {
        // Nothing outside the area's folder may be reached from a script path.
        const std::string& root = fsPathFuzzAreaRoot(path.kind);
        require(path.diskPath.starts_with(root), "a disk path lies in its area");
        require(!hasParentSegment(std::string_view(path.diskPath).substr(root.size())),
                "a disk path has no parent segment below its area");
        if (path.kind == FsPath::kPackage) require(!hasParentSegment(path.scriptPath), "a package path has no \"..\"");
    }
    const std::string directory = containingDirectory(text);
    require(text.starts_with(directory), "the containing folder is a prefix of the path");
    if (isSafeEntryName(text)) require(!hasParentSegment(text) && text.front() != '/', "a safe entry name stays below");
    return path.kind != FsPath::kInvalid;
}

}  // namespace larch::fuzz

LARCH_FUZZ_ENTRY(fuzzFsPath)
