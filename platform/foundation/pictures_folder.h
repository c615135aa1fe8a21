// The user's pictures folder, which stands in for the device's photo album, and writing a picture
// into it under a name no file had.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// LARCH_PICTURES_DIR when set (tests point it at a temporary folder); else the absolute folder that
// `xdg-user-dir PICTURES` prints, unless that is the home itself (its answer when no pictures folder
// is configured); else "<home>/Pictures". Runs the tool without a shell.
std::string picturesFolder();

// Writes the bytes into the pictures folder, created when missing, as a new file
// "larch-<seconds>-<n><extension>". The file's path, or empty when nothing could be written (a
// partly written file is removed).
std::string savePicture(std::span<const uint8_t> bytes, std::string_view extension);

}  // namespace platform
