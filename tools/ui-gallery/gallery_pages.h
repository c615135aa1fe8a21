// The gallery's pages: each fills a screen-sized window with one family of controls, so every
// control can be looked at in both orientations.
#pragma once

#include "platform/text/text.h"
#include "platform/ui/image_library.h"
#include "platform/ui/window.h"

#include <functional>
#include <string>
#include <vector>

namespace gallery {

// What a page may use besides its window.
struct GalleryContext {
    platform::FontLibrary& fonts;
    platform::ui::ImageLibrary& images;
    // Pages that show pop-ups, alerts or toasts add their own windows here.
    platform::ui::WindowStack& windows;
};

struct GalleryPage {
    // The PNG's name stem.
    std::string name;
    // Adds the page's views to `window`, which fills the screen (portrait or landscape).
    std::function<void(platform::ui::Window& window, GalleryContext& context)> fill;
};

// Every page, one row per family of controls.
std::vector<GalleryPage> galleryPages();

// One function per page file under pages/.
GalleryPage basicsPage();
GalleryPage listsPage();
GalleryPage feedbackPage();
GalleryPage textPage();
GalleryPage navigationPage();
GalleryPage webPage();

}  // namespace gallery
