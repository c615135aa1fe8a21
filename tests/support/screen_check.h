// The screen check: what a player would find wrong on a shown window tree, read from the tree and
// its rendered pixels. A picture named and not found; a title or picture that does not stand out
// from what lies behind it; a control that takes taps yet lies off the screen, outside what its
// scroll view can show, or under another view that takes the tap; text cut off where no truncation
// was asked for; text under a view drawn over it (a navigation bar its scroll view slides it under
// too) or half on a picture; a picture that shows as a plain box where art would carry words or a
// drawing, or one drawn out of its shape; drawing in the strips of a screen's unsafe area; a
// button's title run into the rounded ends of its picture. Main thread only.
#pragma once

#include "platform/text/text.h"
#include "platform/ui/image_library.h"
#include "platform/ui/renderer.h"
#include "platform/ui/window.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui::testing {

enum class ScreenRule {
    // An image view, button picture or inline picture whose art was not found.
    MissingPicture,
    // A title whose colour does not stand out from the pixels under it, or a picture that draws
    // nothing that stands out from what lies behind it.
    NotVisible,
    // A control that takes taps lying wholly or partly off the screen, outside what its scroll
    // view can show, outside a superview that then takes no taps there, or under another view
    // that takes the tap (a cover over the whole screen, as a modal dialog's, excepted). A view
    // docked at the screen's edge (View::dockedAtEdge) is meant to show half of itself there.
    Unreachable,
    // Text that does not fit its box (width, lines or height) where no truncating line-break mode
    // was asked for, or that a clipping superview or the screen's edge cuts (truncating or not: its
    // ellipsis lies past the edge) where no scroll view above it can bring it into view.
    TextCut,
    // Text (a label's, a title, a field's text area) that runs under a view drawn after it (one
    // half see-through too), that its scroll view has slid partly under a navigation bar, so that
    // only a sliver of it shows at the bar's edge, or that runs across the edge of a picture or box
    // drawn before it on what it is laid on.
    Overlap,
    // A picture (an image view's, or the background of a button with neither title nor image) at
    // least a thumb wide each way whose part left showing (what the screen and the views laid
    // across its edge leave of it) is one flat colour inside its edge, with nothing laid on it: a
    // banner, ornament or titled button drawn as a bare box.
    PlainPicture,
    // An image view's picture stretched to fill a box far from its own shape (its width to height
    // more than a fifth apart), words and drawings in it pulled out of their form; or one with cap
    // insets drawn longer than it is, whose band between the caps is not one colour along the
    // stretch.
    StretchedPicture,
    // Drawing of a full-screen window that reaches into a strip of the screen's unsafe area beside
    // a cutout or under the status bar, where the player cannot read or reach it, or a control
    // over the home indicator, where a swipe goes to the system. Drawing from one edge of the
    // window to the other across or down it, or off the window's edge through the strip (a bar's,
    // a page's or a row's backdrop), belongs there.
    UnsafeArea,
    // A button's title that runs into the rounded ends of its background picture: its letters lie
    // on, or against, the corners the picture's outline cuts away from its box.
    RoundedEnd,
};

// "missing-picture", "not-visible", "unreachable", "text-cut", "overlap", "plain-picture",
// "stretched-picture", "unsafe-area", "rounded-end".
std::string_view screenRuleName(ScreenRule rule);

struct ScreenFinding {
    ScreenRule rule;
    // Kind, accessibility id (or the id of the nearest view above it that has one) and title:
    // what an exception names; the frame is left out, as it changes with the screen.
    std::string view;
    // The view's frame on the screen, "(x, y, w, h)".
    std::string frame;
    std::string detail;
};

// "rule: view at frame: detail".
std::string describeFinding(const ScreenFinding& finding);

// Checks every shown view of the windows; `shown` is the windows rendered at the screen's scale
// (Renderer::renderScreen). `images` is the library the views' art came from (drawing the
// screen again without its pictures uses it). Findings in tree order, front window first.
std::vector<ScreenFinding> checkScreen(const WindowStack& windows, const RgbaPixels& shown, FontLibrary& fonts,
                                       ImageLibrary& images);
// The windows rendered at the screen's scale, then checked.
std::vector<ScreenFinding> checkShownScreen(const WindowStack& windows, FontLibrary& fonts, ImageLibrary& images);
// What `root` and the views under it draw into the strips of their window's unsafe area, as the
// unsafe-area rule finds it: one line per view, its description and where its drawing reaches.
std::vector<std::string> drawnInUnsafeStrips(const WindowStack& windows, const View& root, FontLibrary& fonts,
                                             ImageLibrary& images);
// The findings whose view text holds one of the names.
std::vector<std::string> findingsAbout(const std::vector<ScreenFinding>& findings, std::initializer_list<std::string_view> names);

}  // namespace platform::ui::testing
