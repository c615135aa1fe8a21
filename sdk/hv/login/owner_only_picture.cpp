// Writing the registration screenshot.
#include "sdk/hv/login/owner_only_picture.h"

#include "platform/foundation/pictures_folder.h"

#include <ctime>
#include <filesystem>
#include <system_error>

namespace hv {

namespace fs = std::filesystem;

// Stores a picture as a PNG in a folder only its owner can open and returns the path, or an empty
// string as soon as a step fails. The folder is narrowed before the picture goes in, so the file
// is never reachable by others through it.
std::string saveOwnerOnlyPicture(const platform::ui::RgbaPixels& image) {
    if (image.width <= 0 || image.height <= 0) return {};
    std::error_code error;
    const fs::path folder = fs::path(platform::picturesFolder()) / kScreenshotFolderName;
    fs::create_directories(folder, error);
    if (error || !fs::is_directory(folder, error)) return {};
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
    if (error) return {};
    const std::string stem = "register-" + std::to_string(std::time(nullptr));
    // A second picture within the same second finds "-0" taken and gets "-1".
    for (int n = 0; n < 1000; ++n) {
        const fs::path file = folder / (stem + "-" + std::to_string(n) + ".png");
        if (fs::exists(file, error)) continue;
        if (!platform::ui::Renderer::writePng(image, file)) return {};
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, error);
        // A picture whose mode cannot be narrowed is not kept.
        if (error) {
            fs::remove(file, error);
            return {};
        }
        return file.string();
    }
    return {};
}

}  // namespace hv
