// The registration screenshot holds the new name and password, so it goes into an owner-only
// folder of the pictures folder (mode 0700, the file 0600) rather than beside the user's pictures.
#pragma once

#include "platform/ui/renderer.h"

#include <string>

namespace hv {

inline constexpr const char* kScreenshotFolderName = "account-screenshots";

// The file written, or empty when the album cannot take it (no folder, a write that failed).
std::string saveOwnerOnlyPicture(const platform::ui::RgbaPixels& image);

}  // namespace hv
