// A pan that fails on upright drags, and the settling on a page after it.
#include "sdk/hv/ui/page_swipe.h"

#include "platform/ui/gesture_recognizer.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace hv {

namespace ui = platform::ui;

namespace {

class HorizontalPan : public ui::PanGestureRecognizer {
public:
    using PanGestureRecognizer::PanGestureRecognizer;

protected:
    void moved(ui::Point p) override {
        if (state() == ui::GestureState::Possible && std::hypot(p.x - start_.x, p.y - start_.y) >= kSlop &&
            std::abs(p.y - start_.y) > std::abs(p.x - start_.x))
            return setState(ui::GestureState::Failed);
        PanGestureRecognizer::moved(p);
    }
};

// What a swipe in progress remembers; shared by the recogniser's action and the wrapped handler.
struct Swipe {
    ui::Point start;
    bool settling = false;
    std::function<void(ui::ScrollView&)> settled;
};

void panned(ui::ScrollView& scroll, ui::PanGestureRecognizer& pan, Swipe& swipe) {
    const double width = scroll.bounds().size.width;
    const double dx = pan.translationIn(&scroll).x;
    switch (pan.state()) {
    case ui::GestureState::Began: swipe.start = scroll.contentOffset(); [[fallthrough]];
    case ui::GestureState::Changed: scroll.setContentOffset({swipe.start.x - dx, swipe.start.y}); break;
    case ui::GestureState::Ended:
    case ui::GestureState::Cancelled: {
        if (width <= 0) return;
        // A drag of a fifth of the page turns it; a shorter one springs back.
        double page = std::round(swipe.start.x / width);
        if (pan.state() == ui::GestureState::Ended && std::abs(dx) >= width / 5) page += dx < 0 ? 1 : -1;
        const ui::Point target = {std::clamp(page * width, scroll.minOffset().x, scroll.maxOffset().x), swipe.start.y};
        if (target == scroll.contentOffset()) return swipe.settled(scroll);
        swipe.settling = true;
        scroll.setContentOffset(target, true);
        break;
    }
    default: break;
    }
}

}  // namespace

void attachPageSwipe(ui::ScrollView& pages, std::function<void(ui::ScrollView&)> settled) {
    auto swipe = std::make_shared<Swipe>();
    swipe->settled = std::move(settled);
    pages.onDidEndScrollingAnimation = [swipe, other = std::move(pages.onDidEndScrollingAnimation)](ui::ScrollView& s) {
        if (std::exchange(swipe->settling, false)) swipe->settled(s);
        else if (other) other(s);
    };
    // The recogniser belongs to the scroll view, which therefore outlives every call of it.
    ui::ScrollView* scroll = &pages;
    pages.addGestureRecognizer(std::make_shared<HorizontalPan>([scroll, swipe](ui::GestureRecognizer& pan) {
        panned(*scroll, static_cast<ui::PanGestureRecognizer&>(pan), *swipe);
    }));
}

}  // namespace hv
