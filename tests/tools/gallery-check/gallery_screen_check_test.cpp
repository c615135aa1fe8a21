// The screen check over every page of both galleries on every gallery screen: each draws something,
// what it finds must be a design exception of that page or a known fault, and every entry of those
// lists must still be found.
#include "tests/support/screen_check.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui_hooks.h"
#include "tests/tools/gallery-check/screen_exceptions.h"

#include "tools/gallery-runner/gallery_runner.h"
#include "tools/sdk-gallery/sdk_gallery_pages.h"
#include "tools/ui-gallery/gallery_pages.h"

#include "platform/ui/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace ui = platform::ui;
using gallery::testing::ScreenException;

namespace {

// SDK pages go to this many test suites (and so CTest entries), round the table.
constexpr size_t kSdkGroups = 10;

// A page is passed by catalogue and name, and each test looks the page itself up again in pagesOf.
struct PageRef {
    bool sdk = true;
    std::string name;
    // GoogleTest finds this by argument-dependent lookup and prints the page's name for the
    // parameter.
    friend void PrintTo(const PageRef& page, std::ostream* out) { *out << page.name; }
};

// Both catalogues are built on the first call and kept for the whole run, so references and
// iterators into them stay valid.
const std::vector<gallery::GalleryPage>& pagesOf(bool sdk) {
    static const std::vector<gallery::GalleryPage> sdkPages = gallery::sdkGalleryPages();
    static const std::vector<gallery::GalleryPage> uiPages = gallery::galleryPages();
    return sdk ? sdkPages : uiPages;
}

// Takes every tenth page starting at the group's number: group 3 gets pages 3, 13, 23 and so on.
// Groups 0 to 9 together cover each page once, and a group past the end of the table is empty.
std::vector<PageRef> sdkGroup(size_t group) {
    std::vector<PageRef> out;
    const auto& pages = pagesOf(true);
    for (size_t i = group; i < pages.size(); i += kSdkGroups) out.push_back({true, pages[i].name});
    return out;
}

std::vector<PageRef> uiPages() {
    std::vector<PageRef> out;
    for (const auto& page : pagesOf(false)) out.push_back({false, page.name});
    return out;
}

// The font library is created once per test suite and shared by its tests. A failed creation
// leaves the pointer null, which is why each test asserts it before dereferencing.
class GalleryScreenCheck : public testing::TestWithParam<PageRef> {
protected:
    static void SetUpTestSuite() { fonts_ = platform::FontLibrary::create(); }
    static void TearDownTestSuite() { fonts_.reset(); }
    static std::unique_ptr<platform::FontLibrary> fonts_;
};
std::unique_ptr<platform::FontLibrary> GalleryScreenCheck::fonts_;

TEST_P(GalleryScreenCheck, FindsNothingButItsExceptionsOnEveryScreen) {
    const PageRef& ref = GetParam();
    ASSERT_TRUE(fonts_);
    const auto& pages = pagesOf(ref.sdk);
    const auto page = std::find_if(pages.begin(), pages.end(), [&](const auto& p) { return p.name == ref.name; });
    ASSERT_NE(page, pages.end());
    larch::testing::TempFolder out("gallery-check");
    ui::ImageLibrary images(gallery::galleryArtRoot());
    platform::RunLoop loop;
    // Entries of this page's lists, and whether a screen found them.
    std::map<const ScreenException*, bool> found;
    // The map is keyed by the entries' addresses, so each list must return storage that outlives
    // this loop. An entry is kept here only if it names this page, and starts as not found.
    for (auto list : {&gallery::testing::designExceptions, &gallery::testing::knownFaults})
        for (const ScreenException& entry : list())
            if (entry.page == ref.name) found[&entry] = false;

    // The found flags are shared by all screens, so an entry has to turn up on only one of them to
    // count as still needed.
    for (const gallery::GalleryScreen& screen : gallery::galleryScreens()) {
        const bool ready = gallery::withShownPage(
            *page, screen, *fonts_, images, gallery::galleryArtRoot(), out.path(), loop, [&](ui::WindowStack& windows) {
                const ui::Renderer renderer(*fonts_, images);
                const ui::RgbaPixels shown = renderer.renderScreen(windows);
                EXPECT_TRUE(gallery::showsSomething(shown)) << ref.name << " on " << screen.name << " draws nothing";
                for (const auto& finding : ui::testing::checkScreen(windows, shown, *fonts_, images)) {
                    bool excused = false;
                    // There is no break after a match: when two entries excuse the same finding,
                    // both must be marked as seen, or the second would be reported below as no
                    // longer found.
                    for (auto& [entry, seen] : found)
                        if (gallery::testing::excuses(*entry, ref.name, screen.name, finding)) excused = seen = true;
                    // A non-fatal failure lets one run list every unexcused finding on every
                    // screen.
                    if (!excused) ADD_FAILURE() << ref.name << " on " << screen.name << ": " << ui::testing::describeFinding(finding);
                }
            });
        // Checked outside the callback, so a page that does not get ready in time fails even if
        // the callback reported nothing.
        EXPECT_TRUE(ready) << ref.name << " on " << screen.name << " was not ready in time";
    }
    // Keeps the lists exact: an entry whose finding has disappeared fails the test until it is
    // removed, so it can't quietly excuse a later fault.
    for (const auto& [entry, seen] : found)
        EXPECT_TRUE(seen) << ref.name << ": no longer found, remove its entry: " << entry->view << " ("
                          << ui::testing::screenRuleName(entry->rule) << ")";
    // Pending work is run out while the images and the temporary folder still exist; only then is
    // the loop shut down.
    loop.runUntilIdle();
    loop.shutdown();
}

// A UI gallery page keeps what it draws out of the strips it marks unsafe, the part laid under a
// dimming cover (a modal card, an alert) too: the check passes over what such a cover dims.
class UiGalleryPage : public GalleryScreenCheck {};

TEST_P(UiGalleryPage, KeepsThePageUnderItsCoversOutOfTheUnsafeStrips) {
    const PageRef& ref = GetParam();
    ASSERT_TRUE(fonts_);
    const auto& pages = pagesOf(false);
    const auto page = std::find_if(pages.begin(), pages.end(), [&](const auto& p) { return p.name == ref.name; });
    ASSERT_NE(page, pages.end());
    larch::testing::TempFolder out("gallery-unsafe");
    ui::ImageLibrary images(gallery::galleryArtRoot());
    platform::RunLoop loop;
    for (const gallery::GalleryScreen& screen : gallery::galleryScreens()) {
        const bool ready = gallery::withShownPage(
            *page, screen, *fonts_, images, gallery::galleryArtRoot(), out.path(), loop, [&](ui::WindowStack& windows) {
                const auto all = windows.frontToBack();
                // Guards the all.back() below, which is undefined on an empty vector. A fatal
                // assertion here returns from the callback only, so the remaining screens are
                // still checked.
                ASSERT_FALSE(all.empty());
                // The page's own window is the one behind the others.
                EXPECT_EQ(ui::testing::drawnInUnsafeStrips(windows, *all.back(), *fonts_, images), std::vector<std::string>{})
                    << ref.name << " on " << screen.name;
            });
        EXPECT_TRUE(ready) << ref.name << " on " << screen.name << " was not ready in time";
    }
    loop.runUntilIdle();
    loop.shutdown();
}

// The letterboxed window keeps its design canvas inside the screen's safe area: its version line
// stands above the home indicator, and nothing of it beside a cutout.
TEST(UiGalleryLetterbox, TheCanvasAndItsVersionLineStandInsideTheSafeArea) {
    auto fonts = platform::FontLibrary::create();
    ASSERT_TRUE(fonts);
    const auto& pages = pagesOf(false);
    // The page is found by its literal name, so renaming it in the gallery fails the assertion
    // below.
    const auto page = std::find_if(pages.begin(), pages.end(), [](const auto& p) { return p.name == "letterbox"; });
    ASSERT_NE(page, pages.end());
    larch::testing::TempFolder out("gallery-letterbox");
    ui::ImageLibrary images(gallery::galleryArtRoot());
    platform::RunLoop loop;
    for (const gallery::GalleryScreen& screen : gallery::galleryScreens()) {
        const bool ready = gallery::withShownPage(
            *page, screen, *fonts, images, gallery::galleryArtRoot(), out.path(), loop, [&](ui::WindowStack& windows) {
                const ui::Insets in = windows.screen().safeInsets;
                const ui::Rect b = windows.screen().bounds;
                // The bounds shrunk by the insets. For bounds of 390 by 844 at the origin with
                // insets of 47 at the top and 34 at the bottom, the safe area runs from y 47 to
                // 810, a height of 763.
                const ui::Rect safe{b.minX() + in.left, b.minY() + in.top, b.size.width - in.left - in.right,
                                    b.size.height - in.top - in.bottom};
                for (const char* id : {"gallery.letterbox", "gallery.letterbox.version"}) {
                    ui::View* view = ui::testing::findShownView(windows, id);
                    // A missing view ends the callback for this screen, so if the canvas is not
                    // found its version line is not checked there.
                    ASSERT_NE(view, nullptr) << id;
                    // A view's bounds are in its own coordinates and must be converted before they
                    // are compared with the safe area, which is built from the screen's bounds.
                    const ui::Rect r = view->convertRect(view->bounds(), nullptr);
                    // The small tolerance absorbs floating-point rounding: with a safe bottom of
                    // 810, an edge at 810.0000001 passes and one at 810.01 fails.
                    EXPECT_TRUE(r.minX() >= safe.minX() - 1e-6 && r.minY() >= safe.minY() - 1e-6 &&
                                r.maxX() <= safe.maxX() + 1e-6 && r.maxY() <= safe.maxY() + 1e-6)
                        << id << " on " << screen.name << " at (" << r.minX() << ", " << r.minY() << ", " << r.size.width
                        << ", " << r.size.height << ")";
                }
            });
        EXPECT_TRUE(ready) << screen.name;
    }
    loop.runUntilIdle();
    loop.shutdown();
}

// GoogleTest accepts only letters, digits and underscores in a parameter's name and requires the
// names within one instantiation to be unique. "a-b" and "a.b" would both become "a_b" and clash.
// The cast is needed because isalnum is undefined for negative char values.
std::string pageName(const testing::TestParamInfo<PageRef>& info) {
    std::string name = info.param.name;
    std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(UiGallery, GalleryScreenCheck, testing::ValuesIn(uiPages()), pageName);
INSTANTIATE_TEST_SUITE_P(UiGallery, UiGalleryPage, testing::ValuesIn(uiPages()), pageName);
// One line per group, matching kSdkGroups. Raising the constant to 11 without adding a line for
// group 10 would leave pages 10, 21 and so on unchecked; lowering it to 9 would make group 9
// repeat pages of group 0.
INSTANTIATE_TEST_SUITE_P(SdkGallery0, GalleryScreenCheck, testing::ValuesIn(sdkGroup(0)), pageName);
INSTANTIATE_TEST_SUITE_P(SdkGallery1, GalleryScreenCheck, testing::ValuesIn(sdkGroup(1)), pageName);
INSTANTIATE_TEST_SUITE_P(SdkGallery2, GalleryScreenCheck, testing::ValuesIn(sdkGroup(2)), pageName);
INSTANTIATE_TEST_SUITE_P(SdkGallery3, GalleryScreenCheck, testing::ValuesIn(sdkGroup(3)), pageName);
INSTANTIATE_TEST_SUITE_P(SdkGallery4, GalleryScreenCheck, testing::ValuesIn(sdkGroup(4)), pageName);
INSTANTIATE_TEST_SUITE_P(SdkGallery5, GalleryScreenCheck, testing::ValuesIn(sdkGroup(5)), pageName);
INSTANTIATE_TEST_SUITE_P(SdkGallery6, GalleryScreenCheck, testing::ValuesIn(sdkGroup(6)), pageName);
INSTANTIATE_TEST_SUITE_P(SdkGallery7, GalleryScreenCheck, testing::ValuesIn(sdkGroup(7)), pageName);
INSTANTIATE_TEST_SUITE_P(SdkGallery8, GalleryScreenCheck, testing::ValuesIn(sdkGroup(8)), pageName);
INSTANTIATE_TEST_SUITE_P(SdkGallery9, GalleryScreenCheck, testing::ValuesIn(sdkGroup(9)), pageName);

}  // namespace
