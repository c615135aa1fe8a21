// The page bases of the SDK's navigation stacks.
#include "sdk/hv/ui/page_bases.h"

#include "sdk/hv/ui/hex_color.h"
#include "sdk/hv/ui/sdk_image.h"

#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/text_field.h"

#include <algorithm>

namespace hv {

namespace ui = platform::ui;

// Gives pages in a navigation stack their title, way back and keyboard handling, and styles the
// stacks that hold them. HVBaseVC writes its title and left views into its navigation item; its
// back button leads to popAction, which clears the left view and a tagged title view before it
// asks the stack to pop or dismiss. HVNavigationController puts a back button on a page before the
// base class pushes it, and that button pops the stack directly. HVBaseNav passes rotation
// questions to its top page. The function here measures what the bar and side strips leave of a
// page.
ui::Rect boundsBelowNavigationBar(ui::ViewController& page) {
    const ui::Rect bounds = page.view()->bounds();
    const ui::Insets sides = ui::unsafeSides(*page.view());
    const double left = bounds.minX() + sides.left, width = std::max(0.0, bounds.size.width - sides.left - sides.right);
    ui::NavigationController* nav = page.navigationController();
    if (!nav || nav->navigationBar().hidden()) return {{left, bounds.minY()}, {width, bounds.size.height}};
    ui::NavigationBar& bar = nav->navigationBar();
    // The bar's bottom edge is taken into the page's coordinates and held within the page: a
    // bottom at 64 on a page 800 high leaves 736 from y 64, and a bar ending above the page takes
    // nothing off.
    const double top = std::clamp(bar.convertRect(bar.bounds(), page.view().get()).maxY(), bounds.minY(), bounds.maxY());
    return {{left, top}, {width, bounds.maxY() - top}};
}

namespace {

// A title's type, and the smallest it shrinks to where the title would not fit its label.
constexpr double kTitleFontSize = 20;
constexpr double kSmallestTitleFontSize = 14;

std::shared_ptr<ui::Label> titleLabel(ui::AppServices& services, const ui::Rect& frame) {
    auto label = ui::makeView<ui::Label>(frame);
    ui::TextStyle style;
    style.fontName = services.systemFontName();
    style.fontSize = kTitleFontSize;
    style.bold = true;
    style.color = ui::Color::black();
    style.alignment = ui::TextAlignment::Center;
    label->setStyle(style);
    return label;
}

}  // namespace

void HVBaseVC::viewDidLoad() {
    ViewController::viewDidLoad();
    createLeftItem();
    view()->touchHandler = [this](ui::View&, ui::TouchPhase phase, ui::Point) {
        if (phase == ui::TouchPhase::Began) endEditing();
    };
}

void HVBaseVC::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // The fresh label is empty and not yet on the bar; setTitle puts it there.
    titlelable_ = titleLabel(services_, {{0, 0}, {95, 30}});
    titlelable_->setAccessibilityId("hv.page.title");
}

void HVBaseVC::setTitle(std::string title) {
    // A title may be set before the first viewWillAppear, when there is no label yet.
    if (!titlelable_) {
        titlelable_ = titleLabel(services_, {{0, 0}, {95, 30}});
        titlelable_->setAccessibilityId("hv.page.title");
    }
    titlelable_->setText(std::move(title));
    ui::fitFontSize(*titlelable_, services_.fonts(), kTitleFontSize, kSmallestTitleFontSize);
    updateNavigationItem([&](ui::NavigationItem& item) { item.titleView = titlelable_; });
}

void HVBaseVC::hiddenNavBar(bool hidden) {
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(hidden);
}

void HVBaseVC::SetBarTitleViewWithTitle(const std::string& title, std::shared_ptr<const ui::Image> image) {
    auto box = ui::makeView<ui::View>(ui::Rect{{0, 0}, {120, 30}});
    // popAction finds this view on the bar by its tag; the label that setTitle shows has none.
    box->setTag(kTitleViewTag);
    if (auto* nav = navigationController()) {
        const ui::Rect bar = nav->navigationBar().bounds();
        box->setCenter({bar.size.width / 2, bar.size.height / 2});
    }
    // The label starts at x 25 to leave room for the icon, which is 20 wide and centred at x 10,
    // so it spans 0 to 20 with a gap of 5. Both centres lie at y 15.
    auto label = titleLabel(services_, {{25, 0}, {95, 30}});
    label->setText(title);
    ui::fitFontSize(*label, services_.fonts(), kTitleFontSize, kSmallestTitleFontSize);
    box->addSubview(label);
    auto icon = ui::makeView<ui::ImageView>(ui::Rect{{0, 0}, {20, 20}});
    icon->setImage(std::move(image), "title-icon");
    icon->setAccessibilityId("hv.page.titleIcon");
    icon->setCenter({10, label->center().y});
    box->addSubview(icon);
    updateNavigationItem([&](ui::NavigationItem& item) { item.titleView = box; });
}

void HVBaseVC::createLeftItem() {
    auto container = ui::makeView<ui::View>(ui::Rect{{15, 0}, {70, 30}});
    auto back = ui::makeView<ui::Button>(ui::Rect{{0, 2}, {30, 25}});
    back->setAccessibilityId("hv.page.back");
    back->setImage(services_.images(), sdkImageName(services_, "HV_nav_back"));
    // popAction is virtual, so a page that overrides it also decides what this button does.
    back->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { popAction(); });
    container->addSubview(back);
    updateNavigationItem([&](ui::NavigationItem& item) { item.leftView = container; });
}

void HVBaseVC::hiddenLeftBtn() {
    updateNavigationItem([](ui::NavigationItem& item) { item.leftView = std::make_shared<ui::View>(); });
}

void HVBaseVC::popAction() {
    // The page may be let go by the stack below: keep it for the rest of this call.
    auto self = shared_from_this();
    // The left item is emptied even when the page is in no stack and the call ends just below.
    hiddenLeftBtn();
    ui::NavigationController* nav = navigationController();
    if (!nav) return;
    if (ui::View* titleView = nav->navigationBar().viewWithTag(kTitleViewTag)) titleView->removeFromSuperview();
    // The root has nothing beneath it to pop to, so the stack itself is dismissed.
    if (nav->viewControllers().size() == 1)
        nav->dismiss(true);
    else
        nav->popViewController(true);
}

// Replaces the field's own handlers, so a page that needs different ones must set them after this
// call. The lambdas capture nothing and do not depend on the page's lifetime.
void HVBaseVC::adoptTextField(ui::TextInputView& field) {
    field.shouldBeginEditing = [](ui::TextInputView&) { return true; };
    // A one-line field hears the return key as shouldReturn, a text view as a "\n" change.
    if (auto* oneLine = dynamic_cast<ui::TextField*>(&field)) {
        oneLine->shouldReturn = [](ui::TextField& input) {
            input.resignFirstResponder();
            return false;
        };
    }
    field.shouldChangeCharacters = [](ui::TextInputView& input, ui::TextRange, const std::string& text) {
        // Only a change that is exactly one newline counts as the return key; pasted text such as
        // "a\nb" goes in unchanged.
        if (text != "\n") return true;
        input.resignFirstResponder();
        return false;
    };
}

void HVBaseVC::endEditing() { services_.keyboard().endEditing(); }

// The root goes to the base constructor, where a virtual call cannot reach this class's
// pushViewController, so the root gets no back button there.
HVNavigationController::HVNavigationController(ui::AppServices& services, std::shared_ptr<ui::ViewController> root)
    : NavigationController(std::move(root)), services_(services) {}

void HVNavigationController::viewDidLoad() {
    NavigationController::viewDidLoad();
    auto& bar = navigationBar();
    ui::TextStyle title = bar.titleTextAttributes();
    title.color = ui::Color::black();
    bar.setTitleTextAttributes(title);
    bar.setShadowImage(imageWithColor(colorWithHexString("#f0f0f0")));
    bar.setBarTintColor(ui::Color::white());
}

void HVNavigationController::pushViewController(std::shared_ptr<ui::ViewController> controller, bool animated) {
    // Tested before the base class adds the page, so an empty stack means this page becomes the
    // root and gets neither the button nor the hidden tab bar.
    if (controller && !viewControllers().empty()) {
        addbackBtn(*controller);
        controller->setHidesBottomBarWhenPushed(true);
    }
    NavigationController::pushViewController(std::move(controller), animated);
}

// An HVBaseVC whose viewDidLoad runs after this replaces the button with its own left item, since
// both write leftView.
void HVNavigationController::addbackBtn(ui::ViewController& page) {
    auto back = ui::makeView<ui::Button>(ui::Rect{{0, 0}, {25, 25}});
    back->setAccessibilityId("hv.nav.back");
    back->setImage(services_.images(), sdkImageName(services_, "HV_nav_back.png"));
    // The page's item holds the button, which may outlive the stack, hence the weak pointer. The
    // stack must already be owned by a shared_ptr here, or the pointer is empty and a tap does
    // nothing.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    back->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock()) static_cast<HVNavigationController&>(*self).backBtnClick();
    });
    page.updateNavigationItem([&](ui::NavigationItem& item) { item.leftView = back; });
}

// Pops without going through the page's popAction, so an override there does not run.
void HVNavigationController::backBtnClick() { popViewController(true); }

HVBaseNav::HVBaseNav(std::shared_ptr<ui::ViewController> root) : NavigationController(std::move(root)) {}

void HVBaseNav::viewDidLoad() {
    NavigationController::viewDidLoad();
    navigationBar().setBarTintColor(ui::Color::white());
    navigationBar().setTintColor(ui::Color::black());
}

bool HVBaseNav::shouldAutorotate() const {
    const auto* top = topViewController();
    return top ? top->shouldAutorotate() : NavigationController::shouldAutorotate();
}

unsigned HVBaseNav::supportedOrientations() const {
    const auto* top = topViewController();
    return top ? top->supportedOrientations() : NavigationController::supportedOrientations();
}

}  // namespace hv
