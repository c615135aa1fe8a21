// Inflating the built-in scripts block and finding its scripts by source URL.
#include "engine/core/ios/builtin_scripts.h"

#include "engine/core/logger.h"
#include "engine/scripts/builtin_scripts_block.h"

#include <zlib.h>

namespace larch {

// Inflates the whole block into one string, then cuts it at the NULs into one script per recorded
// name, in the order of the names. The scripts only view that string, so they last until the next
// inflate; a failure leaves both empty.
bool BuiltinScripts::inflate() {
    text_.assign(builtin::kScriptsInflatedSize, '\0');
    scripts_.clear();
    uLongf size = static_cast<uLongf>(text_.size());
    const int result = uncompress(reinterpret_cast<Bytef*>(text_.data()), &size, builtin::kScriptsBlock,
                                  static_cast<uLong>(builtin::kScriptsBlockSize));
    // zlib sets size to the bytes it wrote, so a block that inflates to fewer than recorded fails
    // too.
    if (result != Z_OK || size != text_.size()) {
        LARCH_LOGE("built-in scripts do not inflate (zlib %d)", result);
        text_.clear();
        return false;
    }
    size_t offset = 0;
    for (size_t i = 0; i < builtin::kScriptCount; ++i) {
        const size_t end = text_.find('\0', offset);
        if (end == std::string::npos) {
            LARCH_LOGE("built-in scripts block holds %zu of %zu scripts", i, builtin::kScriptCount);
            scripts_.clear();
            text_.clear();
            return false;
        }
        scripts_.push_back({std::string("larch://native/") + builtin::kScriptNames[i],
                            std::string_view(text_).substr(offset, end - offset)});
        // Steps over the NUL: for ab, NUL, c, NUL the scripts start at 0 and 3.
        offset = end + 1;
    }
    return true;
}

const BuiltinScript* BuiltinScripts::find(std::string_view url) const {
    for (const BuiltinScript& script : scripts_)
        if (script.url == url) return &script;
    return nullptr;
}

}  // namespace larch
