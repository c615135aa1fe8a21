// ui-gallery OUT_FOLDER [PAGE...]: renders every gallery page (or the named ones) in portrait and
// landscape to OUT_FOLDER/<page>-<orientation>.png, with the tree dump beside it as .json.
// Exits 1 when a page cannot be written or draws nothing.
#include "tools/ui-gallery/gallery_pages.h"

#include "platform/ui/renderer.h"
#include "platform/ui/tree_dump.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace platform::ui;

namespace {

struct Layout {
    const char* name;
    Screen screen;
};

// A page that draws only its window's background shows nothing.
bool showsSomething(const RgbaPixels& image) {
    const auto first = image.pixels.begin();
    for (size_t i = 4; i + 4 <= image.pixels.size(); i += 4)
        if (!std::equal(first, first + 4, image.pixels.begin() + static_cast<long>(i)))
            return true;
    return false;
}

bool renderPage(const gallery::GalleryPage& page, const Layout& orientation, const std::filesystem::path& out,
                platform::FontLibrary& fonts, ImageLibrary& images) {
    WindowStack windows(orientation.screen);
    auto window = std::make_shared<Window>(orientation.screen.bounds);
    window->setBackgroundColor(Color::hex(0xf4f4f4));
    windows.add(window);
    windows.makeKey(*window);
    gallery::GalleryContext context{fonts, images, windows};
    page.fill(*window, context);

    const Renderer renderer(fonts, images);
    const RgbaPixels image = renderer.renderScreen(windows);
    const std::string stem = page.name + "-" + orientation.name;
    if (!Renderer::writePng(image, out / (stem + ".png"))) {
        std::fprintf(stderr, "ui-gallery: cannot write %s.png\n", stem.c_str());
        return false;
    }
    std::ofstream(out / (stem + ".json")) << dumpScreen(windows).dump(2) << '\n';
    if (!showsSomething(image)) {
        std::fprintf(stderr, "ui-gallery: %s draws nothing\n", stem.c_str());
        return false;
    }
    std::printf("%s\n", (out / (stem + ".png")).c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: ui-gallery OUT_FOLDER [PAGE...]\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::error_code error;
    std::filesystem::create_directories(out, error);
    const std::vector<std::string> wanted(argv + 2, argv + argc);

    const std::vector<Layout> orientations{
        {"portrait", Screen{{0, 0, 375, 667}, 2, platform::ui::Orientation::Portrait, {44, 0, 34, 0}}},
        {"landscape", Screen{{0, 0, 667, 375}, 2, platform::ui::Orientation::LandscapeRight, {0, 44, 21, 44}}},
    };
    auto fonts = platform::FontLibrary::create();
    ImageLibrary images(out / "art");
    bool ok = true;
    int rendered = 0;
    for (const auto& page : gallery::galleryPages()) {
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), page.name) == wanted.end())
            continue;
        for (const auto& orientation : orientations) {
            ok = renderPage(page, orientation, out, *fonts, images) && ok;
            rendered++;
        }
    }
    if (rendered == 0) {
        std::fprintf(stderr, "ui-gallery: no such page\n");
        return 1;
    }
    return ok ? 0 : 1;
}
