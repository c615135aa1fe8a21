// The props-mall pop-ups' shared cover, scale and dismissal.
#include "sdk/gx/views/boot_pop_view.h"

#include "sdk/gx/views/design_scale.h"

#include "platform/ui/blur_view.h"

namespace gx {

// Gives pop-ups a common scale, cover, placement and dismissal. The screen is copied here, so
// later rotations do not change the scale. A subclass adds the cover, sets its frame with a
// centring call and may register a button; dissmiss takes down whichever of these exist.
BootPopView::BootPopView(platform::RunLoop& loop, const platform::ui::Screen& screen, std::string idPrefix)
    : loop_(loop), screen_(screen), idPrefix_(std::move(idPrefix)) {
    setAccessibilityId(idPrefix_);
}

bool BootPopView::landscape() const { return isLandscape(screen_.orientation); }
double BootPopView::S(double x) const { return designScale(screen_, x); }
double BootPopView::L(double x) const { return landScale(screen_, x); }
double BootPopView::P(double x) const { return porScale(screen_, x); }

void BootPopView::addCover(platform::ui::View& host) {
    coverView_ = platform::ui::makeCover(host.bounds(), platform::ui::Color::clear(), 0.5);
    coverView_->setAccessibilityId(idPrefix_ + ".cover");
    host.addSubview(coverView_);
}

void BootPopView::centreOn(const platform::ui::View& host, double width, double height) {
    const platform::ui::Rect area = host.bounds();
    // A 360 by 286 pop-up on a 667 by 375 host starts at 153.5, 44.5.
    setFrame({area.origin.x + (area.size.width - width) / 2, area.origin.y + (area.size.height - height) / 2, width,
              height});
}

void BootPopView::centreAcross(const platform::ui::View& host, double top, double width, double height) {
    const platform::ui::Rect area = host.bounds();
    setFrame({area.origin.x + (area.size.width - width) / 2, top, width, height});
}

void BootPopView::dissmiss() {
    // The pop-up must be owned by a shared_ptr: otherwise the lock fails and nothing is removed.
    std::weak_ptr<View> weak = weak_from_this();
    loop_.post([weak] {
        const auto self = weak.lock();
        if (!self) return;
        auto& pop = static_cast<BootPopView&>(*self);
        if (pop.coverView_) pop.coverView_->removeFromSuperview();
        // Removed separately, so it goes even when it was placed outside the pop-up.
        if (pop.leaveButton_) pop.leaveButton_->removeFromSuperview();
        self->removeFromSuperview();
    });
}

}  // namespace gx
