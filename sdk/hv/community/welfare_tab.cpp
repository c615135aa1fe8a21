// The welfare tab's paged container: the strip, the paging area and the pages loaded on arrival.
#include "sdk/hv/community/welfare_tab.h"

#include "sdk/hv/community/activities.h"
#include "sdk/hv/community/gift_codes.h"
#include "sdk/hv/ui/page_swipe.h"
#include "sdk/hv/community/server_list.h"
#include "sdk/hv/community/welfare_page.h"

#include "sdk/hv/ui/hex_color.h"
#include "sdk/hv/ui/sdk_image.h"

#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"

#include <cmath>

namespace hv {

namespace ui = platform::ui;

// Shows four child pages side by side in a paging scroll view under a strip of buttons, and loads
// each page's view when it is first reached. A tap selects its button and starts an animated
// scroll, whose end loads the page; a swipe loads the page when it comes to rest and then selects
// the button. nowBtn_ holds the current button for both paths. Buttons, children and scroll
// offsets share one index, so their order must agree.
HVSuWelfareVC::HVSuWelfareVC(AccountListContext context) : context_(std::move(context)) {}

void HVSuWelfareVC::viewDidLoad() {
    ViewController::viewDidLoad();
    std::shared_ptr<ui::Button> back = std::static_pointer_cast<ui::Button>(backBtn().shared_from_this());
    updateNavigationItem([&](ui::NavigationItem& item) {
        item.title = "福利";
        item.leftView = back;
    });
    view()->setBackgroundColor(colorWithHexString("#F9F9F9"));
    view()->addSubview(std::static_pointer_cast<ui::View>(topView().shared_from_this()));
    // The children must be added before scrollView() is first called: making it loads the page at
    // offset 0, and with no children that step finds no page and the first one stays blank.
    addVcs();
    view()->addSubview(std::static_pointer_cast<ui::View>(scrollView().shared_from_this()));
}

ui::Button& HVSuWelfareVC::backBtn() {
    if (backBtn_) return *backBtn_;
    backBtn_ = ui::makeView<ui::Button>(ui::Rect{{0, 0}, {25, 25}});
    backBtn_->setAccessibilityId("hv.welfare.back");
    backBtn_->setImage(context_.services.images(), sdkImageName(context_.services, "HV_nav_back.png"));
    // The button is owned by this controller and holds the handler, so a strong pointer in the
    // capture would make a cycle and keep both alive.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    backBtn_->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock()) static_cast<HVSuWelfareVC&>(*self).goBack();
    });
    return *backBtn_;
}

// Refits only the strip's left edge and width; its top and height stay as topView() set them. A
// view 390 wide without side insets gives a strip of 326, so four buttons get 81.5 each.
void HVSuWelfareVC::viewWillLayoutSubviews() {
    ViewController::viewWillLayoutSubviews();
    // Beside a screen's cutout the strip keeps its 32 points from the safe area's edges.
    const ui::Insets sides = ui::unsafeSides(*view());
    const double width = std::max(0.0, view()->bounds().size.width - 64 - sides.left - sides.right);
    ui::View& strip = topView();
    strip.setFrame({{32 + sides.left, strip.frame().minY()}, {width, strip.frame().size.height}});
    const auto& buttons = strip.subviews();
    const double w = buttons.empty() ? 0 : width / static_cast<double>(buttons.size());
    for (size_t i = 0; i < buttons.size(); ++i) buttons[i]->setFrame({{w * static_cast<double>(i), 0}, {w, strip.bounds().size.height}});
}

void HVSuWelfareVC::goBack() { closeUserCentre(*this, context_.button, context_.vale); }

// Made on the first call and returned as is afterwards. The first button is selected here
// directly, since doBtnClick() would also ask for the scroll view.
ui::View& HVSuWelfareVC::topView() {
    if (topView_) return *topView_;
    const ui::Size page = view()->bounds().size;
    const double width = std::max(0.0, page.width - 64);
    topView_ = ui::makeView<ui::View>(ui::Rect{{32, hasHomeIndicator(context_.services, context_.vale) ? 109.0 : 85.0}, {width, 36}});
    topView_->setCenter({page.width / 2, topView_->center().y});
    topView_->setAccessibilityId("hv.welfare.strip");
    topView_->setBackgroundColor(ui::Color::white());
    topView_->setBorderWidth(1);
    topView_->setBorderColor(colorWithHexString(kAccent));
    topView_->setCornerRadius(18);
    // The radius of 18 is half the height of 36, giving round ends; without clipping, the end
    // buttons' square backgrounds would stick out past them.
    topView_->setClipsToBounds(true);
    const std::vector<std::string> titles = stripTitles();
    const double w = titles.empty() ? 0 : width / static_cast<double>(titles.size());
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    for (size_t i = 0; i < titles.size(); ++i) {
        auto button = ui::makeView<ui::Button>(ui::Rect{{w * static_cast<double>(i), 0}, {w, 36}});
        // The tag carries the page index, which doBtnClick() gets back by subtracting
        // kFirstButtonTag.
        button->setTag(kFirstButtonTag + static_cast<int>(i));
        button->setAccessibilityId("hv.welfare.strip." + std::to_string(i));
        button->setTitle(titles[i]);
        button->setFont("PingFang SC", 14);
        button->setTitleColor(colorWithHexString("#333333"));
        button->setTitleColor(ui::Color::white(), ui::kControlSelected);
        // The background is an image for each state, so setSelected() alone switches both the
        // title colour and the fill.
        button->setBackgroundImage(imageWithColor(ui::Color::white()));
        button->setBackgroundImage(imageWithColor(colorWithHexString(kAccent)), ui::kControlSelected);
        button->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control& tapped) {
            if (auto self = weak.lock())
                static_cast<HVSuWelfareVC&>(*self).doBtnClick(static_cast<ui::Button&>(tapped));
        });
        topView_->addSubview(button);
        buttons_.push_back(button);
    }
    if (!buttons_.empty()) {
        buttons_.front()->setSelected(true);
        nowBtn_ = buttons_.front();
    }
    return *topView_;
}

ui::Button* HVSuWelfareVC::stripButton(size_t index) const {
    return index < buttons_.size() ? buttons_[index].get() : nullptr;
}

// The order is the page order: child i lies at offset i times the width and answers to button i. A
// page added here needs its title at the same place in stripTitles(), which sets the content
// width.
void HVSuWelfareVC::addVcs() {
    addChild(std::make_shared<HVWelfareVC>(context_));
    addChild(std::make_shared<HVActivityVC>(context_));
    addChild(std::make_shared<HVGiftVC>(context_));
    addChild(std::make_shared<HVServerVC>(context_));
}

namespace {

// The page under the offset; none for a zero-wide area or an offset outside the pages.
std::optional<size_t> pageIndex(const ui::ScrollView& scroll, size_t pages) {
    const double width = scroll.bounds().size.width;
    if (width <= 0) return std::nullopt;
    // With a width of 390, offset 780 gives page 2, while 779 still gives page 1.
    const double index = std::trunc(scroll.contentOffset().x / width);
    // Checked as a double, because converting a negative or far too large value to size_t is
    // undefined.
    if (index < 0 || index >= static_cast<double>(pages)) return std::nullopt;
    return static_cast<size_t>(index);
}

}  // namespace

ui::ScrollView& HVSuWelfareVC::scrollView() {
    if (scrollView_) return *scrollView_;
    const ui::Size page = view()->bounds().size;
    const ui::Rect strip = topView().frame();
    // The pages start 21 below the strip: 85 + 36 + 21 = 142, or 166 with a home indicator. A page
    // 844 high then leaves 844 - 166 - 83 = 595 for them.
    const double top = strip.origin.y + strip.size.height + 21;
    const double bottom = hasHomeIndicator(context_.services, context_.vale) ? 83 : 49;
    scrollView_ = ui::makeView<ui::ScrollView>(ui::Rect{{0, top}, {page.width, std::max(0.0, page.height - top - bottom)}});
    scrollView_->setAccessibilityId("hv.welfare.pages");
    scrollView_->setRunLoop(&context_.services.application().loop());
    // One page width for each title, so four titles at 390 make 1560; the zero height leaves
    // nothing to scroll vertically.
    scrollView_->setContentSize({static_cast<double>(stripTitles().size()) * page.width, 0});
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setBackgroundColor(ui::Color::clear());
    scrollView_->setPagingEnabled(true);
    scrollView_->setBounces(false);
    // The scroll view lives inside this controller's view: plain pointers back are safe while it does.
    scrollView_->onDidEndScrollingAnimation = [this](ui::ScrollView& s) { scrollViewDidEndScrollingAnimation(s); };
    scrollView_->onDidEndDecelerating = [this](ui::ScrollView& s) { scrollViewDidEndDecelerating(s); };
    attachPageSwipe(*scrollView_, [this](ui::ScrollView& s) { scrollViewDidEndDecelerating(s); });
    // Nothing has scrolled yet, so no callback would load the page at offset 0; it is loaded by
    // hand.
    scrollViewDidEndScrollingAnimation(*scrollView_);
    return *scrollView_;
}


// Loads the page at the current offset once. The isViewLoaded() test must come before view() is
// asked for, since that call creates the view and, for the welfare page, sends its request.
void HVSuWelfareVC::scrollViewDidEndScrollingAnimation(ui::ScrollView& scroll) {
    const auto index = pageIndex(scroll, children().size());
    if (!index) return;
    const std::shared_ptr<ui::ViewController> page = children()[*index];
    if (page->isViewLoaded()) return;
    // The page is placed at the offset itself, so this counts on the scroll having come to rest on
    // a page boundary: page 2 at a width of 390 goes to x = 780.
    const ui::Rect frame{{scroll.contentOffset().x, 0}, scroll.bounds().size};
    page->view()->setFrame(frame);
    scroll.addSubview(page->view());
    // No container pass lays out a view that arrives later: the page sizes its views now.
    page->layoutView();
}

// The page is loaded first, then the strip catches up. If the button is already current,
// doBtnClick() returns at once.
void HVSuWelfareVC::scrollViewDidEndDecelerating(ui::ScrollView& scroll) {
    scrollViewDidEndScrollingAnimation(scroll);
    if (const auto index = pageIndex(scroll, buttons_.size())) doBtnClick(*buttons_[*index]);
}

// Does not load the page itself: that is left to the callback at the end of the animated scroll.
// The third button at a width of 390 scrolls to 780.
void HVSuWelfareVC::doBtnClick(ui::Button& button) {
    auto now = nowBtn_.lock();
    if (now.get() == &button) return;
    button.setSelected(true);
    if (now) now->setSelected(false);
    // A weak pointer is enough, as buttons_ and the strip own the button.
    nowBtn_ = std::static_pointer_cast<ui::Button>(button.shared_from_this());
    ui::ScrollView& scroll = scrollView();
    const double x = scroll.bounds().size.width * (button.tag() - kFirstButtonTag);
    scroll.setContentOffset({x, scroll.contentOffset().y}, true);
}

}  // namespace hv
