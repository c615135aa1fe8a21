// The sideways swipe of the SDK's paged containers (the community tabs, the login pages): their pages
// hold lists, fields and buttons that would keep a drag that starts on them, so a pan on the paging
// area takes sideways drags first, moves the pages with the finger and settles on a page, whether
// the drag itself ended on one or a settling animation brings it there. Main thread only.
#pragma once

#include "platform/ui/scroll_view.h"

#include <functional>

namespace hv {

// Attaches the swipe to the paging area. `settled` runs once a swipe has come to rest on a page
// (at once, or when its settling animation ends); the area's own onDidEndScrollingAnimation keeps
// answering the animations that are not a swipe's, so set it before attaching.
void attachPageSwipe(platform::ui::ScrollView& pages, std::function<void(platform::ui::ScrollView&)> settled);

}  // namespace hv
