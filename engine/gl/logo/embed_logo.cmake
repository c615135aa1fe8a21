# Writes a C++ file holding the bytes of the splash logo PNG: cmake -DINPUT=png -DOUTPUT=cpp -P this.
file(READ "${INPUT}" larch_logo_hex HEX)
string(LENGTH "${larch_logo_hex}" larch_logo_hex_length)
math(EXPR larch_logo_size "${larch_logo_hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," larch_logo_bytes "${larch_logo_hex}")
string(REGEX REPLACE "((0x..,){24})" "\\1\n    " larch_logo_bytes "${larch_logo_bytes}")
file(WRITE "${OUTPUT}" "// Generated from engine/gl/logo/larch_logo.png; do not edit.
#include \"engine/gl/splash.h\"

namespace larch {
namespace {
const uint8_t kLarchLogoBytes[${larch_logo_size}] = {
    ${larch_logo_bytes}
};
}  // namespace

std::span<const uint8_t> LarchSplash::logoPng() { return kLarchLogoBytes; }

}  // namespace larch
")
