// Where a button's title runs into the rounded ends of its background picture, for the screen
// check's rounded-end rule.
#pragma once

#include "platform/ui/renderer.h"

#include <optional>
#include <string>

namespace platform::ui::testing::screen_check {

// A title nearer than this (in points) to where its picture's outline bends in from the box runs
// into the bend: the rim drawn along it (a point and a half) and as much clear art again.
inline constexpr double kRoundedEndClearance = 3;

// `whole` is the button's own drawing, `bare` its background picture drawn alone in the same box,
// both at `scale` pixels a point. The title's ink is where the two differ; the rounded ends are the
// clear pixels inside the box round the picture's opaque ones (the corners its outline cuts away).
// The finding's detail when at least a square point of ink lies in them or nearer than
// kRoundedEndClearance; none otherwise, and none for a picture that fills its box.
std::optional<std::string> titleInRoundedEnds(const RgbaPixels& whole, const RgbaPixels& bare, double scale);

}  // namespace platform::ui::testing::screen_check
