// Fuzz target: the text-mode treatment of a file's bytes (byte-order marks, UTF-16, charsets).
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_targets.h"

#include "engine/services/fs/text_decoding.h"

namespace larch::fuzz {
namespace {

// Null and empty mean UTF-8; the others go through the charset converter, the last is unknown.
constexpr const char* kTextFuzzCharsets[] = {
    nullptr,       "",           "utf-8",     "UTF8",        "gbk",         "gb18030",
    "big5",        "shift_jis",  "euc-kr",    "iso-8859-1",  "utf-16le",    "utf-16be",
    "utf-32",      "iso-2022-jp", "utf-7",    "no-such-charset",
};

}  // namespace

bool fuzzTextDecoding(const uint8_t* data, size_t size) {
    static const bool quiet = (silenceLog(), true);
    (void)quiet;
    if (size < 1) return false;
    const char* charset = kTextFuzzCharsets[data[0] % std::size(kTextFuzzCharsets)];
    DataBuffer bytes = makeTerminatedBuffer({data + 1, size - 1});
    const DataBuffer text = decodeTextFile(std::move(bytes), charset, "fuzz.txt");
    if (text.empty()) return false;
    require(text.data()[text.size()] == 0, "decoded text is followed by a NUL");
    return true;
}

}  // namespace larch::fuzz

LARCH_FUZZ_ENTRY(fuzzTextDecoding)
