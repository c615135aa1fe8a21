// The sideways swipe of the community tabs' paged containers: their pages hold lists that scroll up
// and down and would keep a drag that starts on them, so a pan on the paging area takes sideways
// drags first, moves the pages with the finger and settles on a page. Main thread only.
#pragma once

#include "platform/ui/scroll_view.h"

#include <functional>

namespace hv {

// Attaches the swipe to the paging area. `settled` runs once a swipe has come to rest on a page
// (at once, or when its settling animation ends); the area's own onDidEndScrollingAnimation keeps
// answering the animations that are not a swipe's, so set it before attaching.
void attachPageSwipe(platform::ui::ScrollView& pages, std::function<void(platform::ui::ScrollView&)> settled);

}  // namespace hv
