// What drawing tests of the toolkit need: fonts, an image library over a temporary folder, and a
// renderer over both.
#pragma once

#include "platform/ui/image_library.h"
#include "platform/ui/renderer.h"

#include "tests/support/temp_folder.h"

#include <memory>
#include <string_view>

namespace platform::ui::testing {

struct UiKit {
    explicit UiKit(std::string_view folderLabel) : folder(folderLabel) {}

    std::unique_ptr<platform::FontLibrary> fonts = platform::FontLibrary::create();
    larch::testing::TempFolder folder;
    ImageLibrary images{folder.path()};
    Renderer renderer{*fonts, images};
};

}  // namespace platform::ui::testing
