// The page runner of the galleries: each page fills a screen-sized window and is drawn on every
// gallery screen to PNG, with the tree dump beside it. ui-gallery and sdk-gallery are a table of
// pages over this.
#pragma once

#include "platform/runloop/run_loop.h"
#include "platform/text/text.h"
#include "platform/ui/image_library.h"
#include "platform/ui/renderer.h"
#include "platform/ui/window.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gallery {

// What a page may use besides its window.
struct GalleryContext {
    platform::FontLibrary& fonts;
    // The gallery's art, picked for the screen's scale, and the folder it comes from.
    platform::ui::ImageLibrary& images;
    const std::filesystem::path& artRoot;
    // Where a page keeps files of its own (caches, an account's state) while it is drawn: a folder
    // of the run, never the one the pictures go to.
    const std::filesystem::path& scratchFolder;
    // Pages that show pop-ups, alerts or toasts add their own windows here.
    platform::ui::WindowStack& windows;
    // The main run loop; a page that waits for something (a download) sets `ready` and keeps what
    // it needs in `keep` until it is drawn. The loop turns until `ready` answers true.
    platform::RunLoop& loop;
    std::function<bool()> ready;
    std::vector<std::shared_ptr<void>> keep;
};

// The window's bounds less the screen's safe-area insets.
inline platform::ui::Rect safeArea(const GalleryContext& context, const platform::ui::Window& window) {
    const platform::ui::Rect& b = window.bounds();
    const platform::ui::Insets i = context.windows.safeInsets(window);
    return {b.minX() + i.left, b.minY() + i.top, b.size.width - i.left - i.right, b.size.height - i.top - i.bottom};
}

struct GalleryPage {
    // The PNG's name stem.
    std::string name;
    // Adds the page's views to `window`, which fills the screen.
    std::function<void(platform::ui::Window& window, GalleryContext& context)> fill;
};

// A screen the pages are drawn on, named by its size in points ("812x375").
struct GalleryScreen {
    std::string name;
    platform::ui::Screen screen;
};

// The folder of the galleries' own art ("gallery/coin" and the rest, as "@2x" and "@3x" files).
std::filesystem::path galleryArtRoot();

// 667x375 and 375x667 at 2 pixels per point, 812x375 and 375x812 at 3, with their safe areas.
std::vector<GalleryScreen> galleryScreens();

// Whether a drawn screen has more than one colour: a page that draws only its window's background
// shows nothing.
bool showsSomething(const platform::ui::RgbaPixels& image);

// Fills the page on the screen (its state files below `scratchFolder`), turns the loop until it is
// ready and hands its windows to `use`, before anything the page keeps is let go. False, with
// nothing handed over, when it is not ready in time.
bool withShownPage(const GalleryPage& page, const GalleryScreen& on, platform::FontLibrary& fonts,
                   platform::ui::ImageLibrary& images, const std::filesystem::path& artRoot,
                   const std::filesystem::path& scratchFolder, platform::RunLoop& loop,
                   const std::function<void(platform::ui::WindowStack&)>& use);

// `program` OUT_FOLDER [PAGE...]: draws every page (or the named ones) on every gallery screen to
// OUT_FOLDER/<page>-<screen>.png and .json, and nothing else there, with art from `artRoot`.
// Answers the exit status: 1 when a page cannot be written, draws nothing or is not ready in time;
// 2, with nothing drawn, for a wrong command line or a page name that is not one (the usage lists
// the pages); 0 for --help.
int runGallery(const char* program, int argc, char** argv, const std::vector<GalleryPage>& pages,
               const std::filesystem::path& artRoot);

}  // namespace gallery
