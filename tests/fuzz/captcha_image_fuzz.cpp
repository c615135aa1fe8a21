// Fuzz target: the voucher server's captcha text made into a picture within the caps.
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_targets.h"

#include "sdk/gx/core/captcha_image.h"

#include "platform/ui/remote_image_decode.h"

#include <string_view>

namespace larch::fuzz {

// Sends the input through both captcha steps: the Base64 part is extracted and checked for line
// breaks and length, then the whole text is turned into a picture.
bool fuzzCaptchaImage(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string base64 = gx::captchaBase64Text(text);
    require(base64.find_first_of("\r\n") == std::string::npos, "no line break is left in the Base64 part");
    require(base64.size() <= text.size(), "the Base64 part is never longer than the text");
    const auto image = gx::captchaImage(text);
    if (!image) return false;
    // The limits are checked on the finished picture's own pixel size, so they hold whatever the
    // header declared.
    require(platform::ui::remoteImageSizeAllowed(image->pixelWidth(), image->pixelHeight()),
            "a captcha picture is within the caps");
    return true;
}

}  // namespace larch::fuzz

LARCH_FUZZ_ENTRY(fuzzCaptchaImage)
