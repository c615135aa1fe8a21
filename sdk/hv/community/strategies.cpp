// The strategies tab: its two-page container, the strategy list and its cell.
#include "sdk/hv/community/strategies.h"

#include "sdk/hv/community/comment_list.h"
#include "sdk/hv/ui/page_swipe.h"

#include "sdk/hv/core/endpoints.h"
#include "sdk/hv/ui/hex_color.h"
#include "sdk/hv/ui/sdk_image.h"
#include "sdk/hv/ui/card_shadow.h"

#include <algorithm>
#include <cmath>

namespace hv {

namespace ui = platform::ui;

// Puts the strategy list and the comment page side by side in a paging scroll view, under a strip
// of two buttons. A tap on the strip scrolls to a page; a swipe moves the pages directly. Both end
// in `scrollViewDidEndScrollingAnimation`, which works out the page from the offset, moves the
// highlight and has `loadPage` build the page if it is new. Child order, button tags and page
// offsets share one index, so they must change together. The row cell here draws its card from the
// layout that also sizes its row.
HVStrategyCell::HVStrategyCell(ui::AppServices& services) : PostCell(kReuseId), services_(services) {
    setAccessibilityId("hv.strategies.row");
    setBackgroundColor(ui::Color::clear());
    // Starting frames only: `layoutSubviews` sets the card, picture and labels again from the
    // row's real width.
    bgView_ = ui::makeView<ui::View>(ui::Rect{{16, 8}, {343, 183}});
    bgView_->setAccessibilityId("hv.strategies.row.card");
    bgView_->setBackgroundColor(ui::Color::white());
    // A tap on the card is the row's.
    bgView_->setTouchesPassThrough(true);
    addSubview(bgView_);
    picView_ = ui::makeView<ui::ImageView>(ui::Rect{{10, 10}, {323, 116}});
    picView_->setAccessibilityId("hv.strategies.row.picture");
    // Art of another shape keeps its own, cut at the box's edges.
    picView_->setContentMode(ui::ContentMode::AspectFill);
    picView_->setCornerRadius(6);
    picView_->setClipsToBounds(true);
    bgView_->addSubview(picView_);
    nameL_ = addLabel(*bgView_, {{10, 132}, {323, 22}}, 15, colorWithHexString("#333333"), "hv.strategies.row.title");
    timeL_ = addLabel(*bgView_, {{10, 156}, {323, 18}}, 12, colorWithHexString("#999999"), "hv.strategies.row.time");
}

void HVStrategyCell::setDic(const nlohmann::json& dic) {
    dic_ = dic;
    nameL_->setText(shownText(member(dic, "post_title")));
    timeL_->setText("发布时间：" + shownText(member(dic, "post_date")));
    services_.remoteImages().setImageWithURL(*picView_, shownText(member(dic, "pic1")), "");
}

void HVStrategyCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const PostCardLayout card = cardLayout(bounds().size.width);
    // The 16 at each side has to match `cardMargin()`, which `cardLayout` takes off the width;
    // otherwise the picture and words would be placed for a card of another width.
    bgView_->setFrame({{16, 8}, {std::max(0.0, bounds().size.width - 32), card.height}});
    picView_->setFrame(card.picture);
    const ui::Rect& words = card.words;
    // The words' block has no padding of its own, so the labels keep 10 at each side. The title
    // takes 6 to 28 from the block's top and the time 30 to 48, whether the block is below the
    // picture or beside it.
    nameL_->setFrame({{words.minX() + 10, words.minY() + 6}, {std::max(0.0, words.size.width - 20), 22}});
    timeL_->setFrame({{words.minX() + 10, words.minY() + 30}, {std::max(0.0, words.size.width - 20), 18}});
    setShadowWithRadius(*bgView_, 10);
}

// No pull-down header: the first page comes once, when the view loads.
HVStrategyVC::HVStrategyVC(AccountListContext context)
    : PostListPage(std::move(context),
                   {path::kStrategies, "hv.strategies", kEmptyText, HVStrategyCell::kReuseId,
                    [](ui::AppServices& services) { return std::make_shared<HVStrategyCell>(services); },
                    ui::TableView::kAutomaticDimension, false}) {}

HVSuStrategyVC::HVSuStrategyVC(AccountListContext context, std::function<void()> goBack)
    : context_(std::move(context)), goBack_(std::move(goBack)) {}

void HVSuStrategyVC::viewDidLoad() {
    ViewController::viewDidLoad();
    view()->setBackgroundColor(colorWithHexString("#F9F9F9"));
    setTitle("攻略");
    auto back = std::static_pointer_cast<ui::View>(backBtn().shared_from_this());
    updateNavigationItem([&](ui::NavigationItem& item) {
        item.title = "攻略";
        item.leftView = back;
    });
    // The children must exist before `scrollView()` is first read: building it calls
    // `loadPage(0)`, which does nothing when there is no child. The layout pass also reads the
    // first child without a check.
    addVcs();
    view()->addSubview(std::static_pointer_cast<ui::View>(topView().shared_from_this()));
    view()->addSubview(std::static_pointer_cast<ui::View>(scrollView().shared_from_this()));
}

ui::Button& HVSuStrategyVC::backBtn() {
    if (backBtn_) return *backBtn_;
    backBtn_ = ui::makeView<ui::Button>(ui::Rect{{0, 0}, {25, 25}});
    backBtn_->setAccessibilityId("hv.strategies.back");
    backBtn_->setImage(context_.services.images(), sdkImageName(context_.services, "HV_nav_back.png"));
    // The controller owns the button and the button owns this closure, so a strong pointer here
    // would keep the controller alive for good.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    backBtn_->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock()) static_cast<HVSuStrategyVC&>(*self).goBack();
    });
    return *backBtn_;
}

ui::View& HVSuStrategyVC::topView() {
    if (topView_) return *topView_;
    topView_ = ui::makeView<ui::View>(ui::Rect{{0, 0}, {kStripWidth, kStripHeight}});
    topView_->setAccessibilityId("hv.strategies.strip");
    topView_->setBackgroundColor(ui::Color::white());
    topView_->setBorderWidth(1);
    topView_->setBorderColor(colorWithHexString("#6137E7"));
    topView_->setCornerRadius(kStripHeight / 2);
    topView_->setClipsToBounds(true);
    const char* titles[] = {"攻略", "评论"};
    ui::AppServices& services = context_.services;
    for (int i = 0; i < 2; ++i) {
        auto button = ui::makeView<ui::Button>(ui::Rect{{i * kStripWidth * 0.5, 0}, {kStripWidth * 0.5, kStripHeight}});
        button->setAccessibilityId(std::string("hv.strategies.strip.") + (i == 0 ? "strategies" : "comments"));
        // The tag is how `doBtnClick` and `scrollViewDidEndScrollingAnimation` find the button of
        // a page again: `kFirstButtonTag` plus the page's index.
        button->setTag(kFirstButtonTag + i);
        button->setTitle(titles[i]);
        button->setFont(services.systemFontName(), 14);
        button->setTitleColor(colorWithHexString("#333333"));
        button->setTitleColor(ui::Color::white(), ui::kControlSelected);
        button->setBackgroundImage(imageWithColor(ui::Color::white()));
        button->setBackgroundImage(imageWithColor(colorWithHexString("#6137E7")), ui::kControlSelected);
        std::weak_ptr<ui::ViewController> weak = weak_from_this();
        button->addTarget(ui::ControlEvent::TouchUpInside, [weak, i](ui::Control&) {
            if (auto self = weak.lock()) static_cast<HVSuStrategyVC&>(*self).doBtnClick(i);
        });
        // The first button starts selected to match the first page, which `scrollView()` loads
        // when it is built. `nowBtn_` is weak, as the strip owns the buttons.
        if (i == 0) {
            button->setSelected(true);
            nowBtn_ = button;
        }
        topView_->addSubview(button);
    }
    return *topView_;
}

ui::ScrollView& HVSuStrategyVC::scrollView() {
    if (scrollView_) return *scrollView_;
    scrollView_ = std::make_shared<ui::ScrollView>();
    scrollView_->setAccessibilityId("hv.strategies.pages");
    scrollView_->setRunLoop(&context_.services.application().loop());
    scrollView_->setPagingEnabled(true);
    scrollView_->setBounces(false);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // One handler serves all the ways a page can come to rest: the end of a tap's animated scroll,
    // the end of a flick, and the end of a drag taken over by the page swipe.
    const auto settled = [weak](ui::ScrollView&) {
        if (auto self = weak.lock()) static_cast<HVSuStrategyVC&>(*self).scrollViewDidEndScrollingAnimation();
    };
    scrollView_->onDidEndScrollingAnimation = settled;
    scrollView_->onDidEndDecelerating = settled;
    // The strategy list's table would keep a sideways drag that starts on it.
    attachPageSwipe(*scrollView_, settled);
    // Comes last because `loadPage` uses `scrollView_` directly. The page's frame is provisional
    // here; the container's layout pass sets it once the scroll view has its size.
    loadPage(0);
    return *scrollView_;
}

// The order gives the page index: 0 is the strategies and 1 the comments, the same as the titles
// in `topView()`.
void HVSuStrategyVC::addVcs() {
    addChild(std::make_shared<HVStrategyVC>(context_));
    addChild(std::make_shared<HVPingVC>(context_));
}

void HVSuStrategyVC::viewWillLayoutSubviews() {
    ViewController::viewWillLayoutSubviews();
    const ui::Size size = view()->bounds().size;
    // The cast relies on the first child being an `AccountListPage`, which `HVStrategyVC` is
    // through `PostListPage`. Another kind of page put first would break it.
    const bool homeIndicator = static_cast<AccountListPage&>(*children().front()).homeIndicator();
    const double stripY = homeIndicator ? 109 : 85;
    topView().setFrame({{(size.width - kStripWidth) / 2, stripY}, {kStripWidth, kStripHeight}});
    const double top = stripY + kStripHeight + 21;
    // The tab bar controller already ends this view at the top of its bar: the pages reach the
    // bottom, so the comment bar sits on the bar and, when typing, on the keyboard.
    const ui::Size pageSize{size.width, std::max(0.0, size.height - top)};
    // The offset and the width are read before the new frame and content size go in, as they tell
    // which page was showing. Going from 375 to 667 wide on the second page, 375 / 375 gives 1 and
    // the offset becomes 667. On a first layout the old width is 0 and the offset is left alone.
    const ui::Point offset = scrollView().contentOffset();
    const double oldWidth = scrollView().bounds().size.width;
    scrollView().setFrame({{0, top}, pageSize});
    scrollView().setContentSize({pageSize.width * 2, pageSize.height});
    // Asks only for views already loaded, so laying out the container doesn't build a page the
    // user hasn't reached.
    for (size_t i = 0; i < children().size(); ++i)
        if (const auto& page = children()[i]->viewIfLoaded())
            page->setFrame({{static_cast<double>(i) * pageSize.width, 0}, pageSize});
    // Keep the current page across a width change.
    if (oldWidth > 0 && oldWidth != pageSize.width)
        scrollView().setContentOffset({std::round(offset.x / oldWidth) * pageSize.width, 0});
}

// Builds a page's view the first time it is reached and does nothing after that, or for an index
// with no child. Asking for `view()` is what loads it, and for the strategy list that also sends
// its first request, so an unvisited page costs no traffic.
void HVSuStrategyVC::loadPage(size_t index) {
    if (index >= children().size() || children()[index]->isViewLoaded()) return;
    const auto& page = children()[index]->view();
    const ui::Size size = scrollView_->bounds().size;
    page->setFrame({{static_cast<double>(index) * size.width, 0}, size});
    scrollView_->addSubview(page);
    // A page reached later misses the container's layout pass.
    children()[index]->layoutView();
}

void HVSuStrategyVC::doBtnClick(int index) {
    if (index < 0 || static_cast<size_t>(index) >= children().size()) return;
    const double width = scrollView().bounds().size.width;
    // The scroll is animated, so the page itself is loaded only when
    // `scrollViewDidEndScrollingAnimation` runs at its end. The highlight below moves at once.
    scrollView().setContentOffset({index * width, 0}, true);
    if (auto* button = dynamic_cast<ui::Button*>(topView().viewWithTag(kFirstButtonTag + index))) {
        // The old button is cleared before the new one is set. On a tap on the current button both
        // are the same, and the other order would leave it unselected.
        if (auto now = nowBtn_.lock()) now->setSelected(false);
        button->setSelected(true);
        nowBtn_ = std::static_pointer_cast<ui::Button>(button->shared_from_this());
    }
    // An offset already there scrolls nowhere and ends no animation.
    if (scrollView().contentOffset().x == index * width) scrollViewDidEndScrollingAnimation();
}

void HVSuStrategyVC::scrollViewDidEndScrollingAnimation() {
    const double width = scrollView().bounds().size.width;
    // Before the first layout there is no width to divide by, and no page to work out.
    if (width <= 0) return;
    // Rounds to the nearest page: at width 375 an offset of 200 is 0.53 and gives page 1, while
    // 180 is 0.48 and gives page 0. An offset left of the start counts as 0.
    const auto index = static_cast<int>(std::lround(std::max(0.0, scrollView().contentOffset().x) / width));
    if (auto* button = dynamic_cast<ui::Button*>(topView().viewWithTag(kFirstButtonTag + index))) {
        if (auto now = nowBtn_.lock()) now->setSelected(false);
        button->setSelected(true);
        nowBtn_ = std::static_pointer_cast<ui::Button>(button->shared_from_this());
    }
    // Safe to repeat for a page already shown, as `loadPage` returns early once the view is
    // loaded.
    loadPage(static_cast<size_t>(index));
}

}  // namespace hv
