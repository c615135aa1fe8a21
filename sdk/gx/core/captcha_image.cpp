// The captcha picture.
#include "sdk/gx/core/captcha_image.h"

#include "sdk/gx/core/data_format.h"

#include "platform/foundation/base64.h"
#include "platform/ui/remote_image_decode.h"

namespace gx {

namespace {

constexpr std::size_t kPrefixUnits = 22;

// Bytes of the first `units` UTF-16 units of the UTF-8 text (a character outside the basic plane
// counts two); a broken sequence counts as one unit per byte.
std::size_t prefixBytes(std::string_view text, std::size_t units) {
    std::size_t i = 0;
    while (i < text.size() && units > 0) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        std::size_t weight = 1;
        if (lead >= 0xF0 && lead < 0xF8) length = 4, weight = 2;
        else if (lead >= 0xE0 && lead < 0xF0) length = 3;
        else if (lead >= 0xC0 && lead < 0xE0) length = 2;
        bool whole = i + length <= text.size();
        for (std::size_t k = 1; whole && k < length; ++k)
            whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (!whole) length = 1, weight = 1;
        if (weight > units) break;
        units -= weight;
        i += length;
    }
    return i;
}

}  // namespace

std::string captchaBase64Text(std::string_view imgBase64) {
    std::string text = trim(imgBase64);
    std::erase(text, '\r');
    std::erase(text, '\n');
    return text.substr(prefixBytes(text, kPrefixUnits));
}

std::shared_ptr<const platform::ui::Image> captchaImage(std::string_view imgBase64) {
    const auto bytes = platform::base64DecodeLenient(captchaBase64Text(imgBase64));
    if (!bytes || bytes->empty() || bytes->size() > platform::ui::kMaxRemoteImageBytes) return nullptr;
    return platform::ui::decodeRemoteImage(*bytes);
}

}  // namespace gx
