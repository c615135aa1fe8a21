// What the props-mall views measure: text sizes in a font, a picture's pixel size at an address,
// and whether the screen has a cutout. Main thread only, but for the picture size.
#pragma once

#include "platform/foundation/url_session.h"
#include "platform/text/text.h"
#include "platform/ui/application.h"
#include "platform/ui/image_file_size.h"
#include "platform/ui/text_layout.h"

#include <optional>
#include <string_view>

namespace gx {

// A system version of 11 or later, and a first window (back to front) with a bottom safe-area inset.
bool isBangsScreen(const platform::ui::Application& app, std::string_view systemVersion);

// The pixel size of the PNG or JPEG at an address, sides swapped for a quarter-turned EXIF
// orientation: a path or a "file:" URL is read from disk, an http or https address over `session`,
// of which at most the first kImageSizeReadBytes are read within `timeoutSeconds`. Zero for none,
// another scheme, a failed or refused transfer, or what does not read as a picture. Blocks until
// then; any thread but the session's own.
platform::ui::PixelSize imageSizeWithURL(platform::UrlSession& session, std::string_view address,
                                         double timeoutSeconds = 10);

// The size the text takes in `font` (none: the system font of 12 points) within `box`, laid out
// from the line-fragment origin with its last line truncated, lines broken as `mode` says.
platform::ui::Size sizeForFont(platform::FontLibrary& fonts, std::string_view text,
                               const std::optional<platform::ui::TextStyle>& font, platform::ui::Size box,
                               platform::ui::LineBreakMode mode = platform::ui::LineBreakMode::WordWrap);
// sizeForFont's height at `width` and an unbounded height.
double heightForFont(platform::FontLibrary& fonts, std::string_view text, const std::optional<platform::ui::TextStyle>& font,
                     double width);
// The text's size on one line, each side rounded up.
platform::ui::Size sizeWithString(platform::FontLibrary& fonts, std::string_view text, const platform::ui::TextStyle& font);

}  // namespace gx
