// Colours from the texts and numbers the SDK's pages and the account server write them as.
#pragma once

#include "platform/ui/geometry.h"

#include <cstdint>
#include <string_view>

namespace hv {

// Six hexadecimal digits, bare or after "#" or a "0x" prefix, in either case and with blanks
// around them; anything else is the clear colour.
platform::ui::Color colorWithHexString(std::string_view text);
// 0xAARRGGBB; a top byte of 0 is opaque.
platform::ui::Color fromHexValue(std::uint32_t value);
platform::ui::Color fromHexValue(std::uint32_t value, double alpha);
// 0xRGB, each digit out of 15.
platform::ui::Color fromShortHexValue(std::uint32_t value, double alpha = 1);

}  // namespace hv
