// Drawing gallery pages on each gallery screen, waiting for pages that load something first.
#include "tools/gallery-runner/gallery_runner.h"

#include "platform/foundation/command_line.h"
#include "platform/foundation/scratch_folder.h"
#include "platform/ui/renderer.h"
#include "platform/ui/tree_dump.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <thread>

using namespace platform::ui;

namespace gallery {
namespace {

// How long a page may wait for what it loads, in real time.
constexpr std::chrono::seconds kReadyLimit{10};

// Gallery pages are drawn one by one on each screen: a fresh window stack is filled by the page,
// the run loop turns until the page is ready, and the result is saved as a picture and a view
// tree. Fonts, images, run loop and scratch folder are shared by all these drawings. A drawing
// that fails is reported and spoils the exit status, but the others still go ahead. A page that
// sets no ready callback counts as ready at once; otherwise the callback is asked between turns of
// the loop until the time limit.
bool waitUntilReady(GalleryContext& context) {
    if (!context.ready) return true;
    const auto deadline = std::chrono::steady_clock::now() + kReadyLimit;
    while (!context.ready()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // A turn that reports 0 is followed by a short sleep, so waiting for work done elsewhere
        // does not keep a processor busy.
        if (context.loop.runUntilIdle() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

bool renderPage(const char* program, const GalleryPage& page, const GalleryScreen& on, const std::filesystem::path& out,
                const std::filesystem::path& scratch, platform::FontLibrary& fonts, ImageLibrary& images,
                const std::filesystem::path& artRoot, platform::RunLoop& loop) {
    const std::string stem = page.name + "-" + on.name;
    // The callback returns nothing, so its failures leave through `ok`. When the page is not ready
    // the callback never runs and `ok` stays true, which is why both are joined at the end.
    bool ok = true;
    const bool ready = withShownPage(page, on, fonts, images, artRoot, scratch, loop, [&](WindowStack& windows) {
        const Renderer renderer(fonts, images);
        const RgbaPixels image = renderer.renderScreen(windows);
        // Picture and tree are written before the check for an empty drawing, so a page that fails
        // it leaves both behind to look at.
        if (!Renderer::writePng(image, out / (stem + ".png"))) {
            std::fprintf(stderr, "%s: cannot write %s.png\n", program, stem.c_str());
            ok = false;
            return;
        }
        std::ofstream(out / (stem + ".json")) << dumpScreen(windows).dump(2) << '\n';
        if (!showsSomething(image)) {
            std::fprintf(stderr, "%s: %s draws nothing\n", program, stem.c_str());
            ok = false;
            return;
        }
        // Only drawings that passed are named on standard output; complaints go to standard error.
        std::printf("%s\n", (out / (stem + ".png")).c_str());
    });
    if (!ready) std::fprintf(stderr, "%s: %s was not ready in time\n", program, stem.c_str());
    return ready && ok;
}

}  // namespace

// Compares each pixel's four bytes with the first pixel's and stops at the first difference. A
// picture in a single colour therefore counts as empty, whatever the colour, which suits a window
// that always has a background. An image of no pixels or one pixel gives false.
bool showsSomething(const RgbaPixels& image) {
    const auto first = image.pixels.begin();
    for (size_t i = 4; i + 4 <= image.pixels.size(); i += 4)
        if (!std::equal(first, first + 4, image.pixels.begin() + static_cast<long>(i)))
            return true;
    return false;
}

// Builds the window stack for one page and lends it to `use`. The stack dies on return, so `use`
// must not keep references to it. False means the page was not ready in time and `use` was not
// called.
bool withShownPage(const GalleryPage& page, const GalleryScreen& on, platform::FontLibrary& fonts, ImageLibrary& images,
                   const std::filesystem::path& artRoot, const std::filesystem::path& scratchFolder, platform::RunLoop& loop,
                   const std::function<void(WindowStack&)>& use) {
    // The image library is shared between screens of 2 and 3 pixels per point, so the scale is set
    // before the page fills its window.
    images.setScale(on.screen.scale);
    WindowStack windows(on.screen);
    auto window = std::make_shared<Window>(on.screen.bounds);
    window->setBackgroundColor(Color::hex(0xf4f4f4));
    windows.add(window);
    windows.makeKey(*window);
    // The context starts without a ready callback; the page may set one while filling, so the wait
    // has to come after that.
    GalleryContext context{fonts, images, artRoot, scratchFolder, windows, loop, {}, {}};
    page.fill(*window, context);
    if (!waitUntilReady(context)) return false;
    use(windows);
    return true;
}

std::filesystem::path galleryArtRoot() { return LARCH_GALLERY_ART; }

// The names become part of the output file names, so they must differ or one screen's files would
// replace another's. The usage text lists the same sizes and has to change with them.
std::vector<GalleryScreen> galleryScreens() {
    using platform::ui::Orientation;
    return {
        {"667x375", Screen{{0, 0, 667, 375}, 2, Orientation::LandscapeRight, {}}},
        {"812x375", Screen{{0, 0, 812, 375}, 3, Orientation::LandscapeRight, {0, 44, 21, 44}}},
        {"375x667", Screen{{0, 0, 375, 667}, 2, Orientation::Portrait, {20, 0, 0, 0}}},
        {"375x812", Screen{{0, 0, 375, 812}, 3, Orientation::Portrait, {44, 0, 34, 0}}},
    };
}

int runGallery(const char* program, int argc, char** argv, const std::vector<GalleryPage>& pages,
               const std::filesystem::path& artRoot) {
    std::string usage = std::string("usage: ") + program +
                        " OUT_FOLDER [PAGE...]\n"
                        "Draws each PAGE (every page when none is named) on the screens 667x375 and 375x667 at 2\n"
                        "pixels per point and 812x375 and 375x812 at 3 to OUT_FOLDER/<page>-<screen>.png, with\n"
                        "its view tree beside it as .json. The pages:\n";
    for (const GalleryPage& page : pages) usage += "  " + page.name + "\n";
    std::filesystem::path out;
    std::vector<std::string> wanted;
    // The first word is the output folder and the rest are page names. Every word is accepted
    // here; the names are checked once parsing is over.
    platform::CommandLineRead read = platform::parseCommandLine(
        std::span<char* const>(argv, static_cast<size_t>(argc)), {}, [&](std::string_view word) {
            if (out.empty()) out = word;
            else wanted.emplace_back(word);
            return true;
        });
    // Asked only after a good parse, so an earlier complaint is not replaced by this one.
    if (read.parsed() && out.empty()) read = platform::CommandLineRead::bad("no OUT_FOLDER given");
    for (const std::string& name : wanted) {
        // Stops at the first unknown name, and skips the check altogether when the command line
        // was already refused.
        if (!read.parsed()) break;
        const bool known = std::any_of(pages.begin(), pages.end(), [&](const GalleryPage& page) { return page.name == name; });
        if (!known) read = platform::CommandLineRead::bad("no page named \"" + name + "\"");
    }
    if (const std::optional<int> status = platform::commandLineExit(program, read, usage)) return *status;

    std::error_code error;
    // Parent folders are made as well, and a folder that already exists is no error.
    std::filesystem::create_directories(out, error);
    if (error) {
        std::fprintf(stderr, "%s: cannot make %s: %s\n", program, out.c_str(), error.message().c_str());
        return 1;
    }
    auto fonts = platform::FontLibrary::create();
    if (!fonts) {
        std::fprintf(stderr, "%s: no fonts\n", program);
        return 1;
    }
    // This fails when, for example, TMPDIR names a folder that does not exist; /tmp is tried then.
    std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    if (error) temporary = "/tmp";
    const platform::ScratchFolder scratch(temporary, std::string("larch-") + program);
    if (scratch.path().empty()) {
        std::fprintf(stderr, "%s: cannot make a folder below %s\n", program, temporary.c_str());
        return 1;
    }
    ImageLibrary images(artRoot);
    platform::RunLoop loop;
    bool ok = true;
    for (const auto& page : pages) {
        // Pages are drawn in the order of the list, not of the command line, and a name given
        // twice is drawn once.
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), page.name) == wanted.end())
            continue;
        // The call stands before `&& ok`, so it is made even after a failure; the other way round
        // the first failure would skip the remaining drawings.
        for (const auto& screen : galleryScreens())
            ok = renderPage(program, page, screen, out, scratch.path(), *fonts, images, artRoot, loop) && ok;
    }
    // Work the pages left queued runs before the loop shuts down, while the fonts, images and
    // scratch folder still exist.
    loop.runUntilIdle();
    loop.shutdown();
    return ok ? 0 : 1;
}

}  // namespace gallery
