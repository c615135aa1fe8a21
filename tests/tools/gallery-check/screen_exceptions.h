// What the screen check may find on a gallery page and why: the exceptions a page's own design
// asks for, and (kept apart) faults known and not yet mended.
#pragma once

#include "tests/support/screen_check.h"

#include <span>
#include <string_view>

namespace gallery::testing {

struct ScreenException {
    // The gallery page ("hv-float-button") and its screen ("812x375"), empty for every screen.
    std::string_view page;
    std::string_view screen;
    platform::ui::testing::ScreenRule rule;
    // Found in the finding's view text (kind, id and title).
    std::string_view view;
    // Why the page draws it so, or what a known fault is and why it stands.
    std::string_view reason;
    // Found in the finding's detail (the view a text runs under, say); empty for any.
    std::string_view detail = {};
};

// Whether the entry excuses a finding of the page on the screen.
bool excuses(const ScreenException& entry, std::string_view page, std::string_view screen,
             const platform::ui::testing::ScreenFinding& finding);

// What the pages' design asks for.
std::span<const ScreenException> designExceptions();
// Faults found and not yet mended, each with what it is; each entry goes once it is mended.
std::span<const ScreenException> knownFaults();

}  // namespace gallery::testing
