// The voucher server's captcha picture: its text (a data-URL prefix of 22 characters and Base64,
// with stray white space and line breaks) made into a picture within the remote-picture caps.
#pragma once

#include "platform/ui/image_library.h"

#include <memory>
#include <string>
#include <string_view>

namespace gx {

// The Base64 part: trimmed, every CR and LF removed, then the first 22 characters dropped.
std::string captchaBase64Text(std::string_view imgBase64);
// The picture, or null when the text decodes to no PNG or JPEG within the caps.
std::shared_ptr<const platform::ui::Image> captchaImage(std::string_view imgBase64);

}  // namespace gx
