// The dropdown menu.
#include "sdk/hv/ui/dropdown_menu.h"

#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace hv {

namespace ui = platform::ui;

// Keeps a title button and an arrow in the menu itself and, while open, places a backdrop button
// and the option list on the window. list_ being set is what counts as open, and close drops both
// window views together. Taps on the title go to toggle, on the backdrop to close and on an option
// to chooseOption. The dataSource functions are asked on opening and again on choosing, so they
// can be set after construction. The tap handlers hold a bare this, so the window views must not
// outlive the menu.
DropdownMenu::DropdownMenu(ui::AppServices& services, const ui::Rect& frame, Style style)
    : View(frame), services_(services), style_(std::move(style)) {
    setAccessibilityId("hv.dropdown");
    titleButton_ = ui::makeView<ui::Button>(ui::Rect{{0, 0}, frame.size});
    titleButton_->setAccessibilityId("hv.dropdown.title");
    titleButton_->setTitleStyle(style_.title);
    titleButton_->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    titleButton_->setContentEdgeInsets({0, style_.titleLeftInset, 0, style_.arrowSize.width});
    titleButton_->setTitleColor(style_.title.color);
    titleButton_->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { toggle(); });
    addSubview(titleButton_);
    arrow_ = ui::makeView<ui::ImageView>(ui::Rect{{0, 0}, style_.arrowSize});
    arrow_->setAccessibilityId("hv.dropdown.arrow");
    if (!style_.arrowImageName.empty()) arrow_->setImage(services_.images(), style_.arrowImageName);
    // Without its art the arrow is left out rather than drawn as a missing picture.
    arrow_->setHidden(arrow_->imageMissing());
    addSubview(arrow_);
    layoutSubviews();
}

// The window shares ownership of the list and backdrop, so they would stay on screen after the
// menu, with handlers pointing to a destroyed object. close() is not used here because it also
// turns the arrow, which can start an animation.
DropdownMenu::~DropdownMenu() {
    // Only what lies on the window goes; nothing is animated from a destructor.
    if (list_) list_->removeFromSuperview();
    if (backdrop_) backdrop_->removeFromSuperview();
}

void DropdownMenu::setTitle(std::string title) {
    title_ = std::move(title);
    titleButton_->setTitle(title_);
}

void DropdownMenu::layoutSubviews() {
    const ui::Size size = bounds().size;
    titleButton_->setFrame({{0, 0}, size});
    // Leaves 5 points between the arrow and the right edge: in a menu 100 wide, a 15-point arrow
    // is centred at 87.5 and spans 80 to 95.
    arrow_->setCenter({size.width - style_.arrowSize.width / 2 - 5, size.height / 2});
}

int DropdownMenu::optionCount() const {
    const int count = dataSource.numberOfOptions ? dataSource.numberOfOptions() : 0;
    // A negative count becomes 0, which open treats as nothing to show, and 80 becomes 50.
    return std::clamp(count, 0, kMaxOptions);
}

void DropdownMenu::toggle() {
    if (isOpen())
        close();
    else
        open();
}

void DropdownMenu::open() {
    ui::Window* host = window();
    const int count = optionCount();
    // The isOpen test keeps a second backdrop and list from replacing the first pair, which would
    // then stay on the window with no pointer left to remove them.
    if (!host || count == 0 || isOpen()) return;
    // The list will be the window's child, so the menu's bottom edge is converted to window
    // coordinates: a menu 30 high at (20, 100) in the window gives a list at (20, 130).
    const ui::Rect below = convertRect({{0, bounds().size.height}, {bounds().size.width, 0}}, host);
    backdrop_ = ui::makeView<ui::Button>(host->bounds());
    backdrop_->setAccessibilityId("hv.dropdown.backdrop");
    static_cast<ui::Button&>(*backdrop_).addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { close(); });
    host->addSubview(backdrop_);

    list_ = ui::makeView<ui::View>(ui::Rect{below.origin, {below.size.width, 0}});
    list_->setAccessibilityId("hv.dropdown.list");
    list_->setBackgroundColor(style_.optionBackground);
    double y = 0;
    for (int i = 0; i < count; ++i) {
        const double wanted = dataSource.heightOfOption ? dataSource.heightOfOption(i) : 30;
        // Clamping would let NaN through, so a height that is not finite falls back to 30 first.
        // Finite ones are held to the range: -5 becomes 0 and 500 becomes 200.
        const double height = std::isfinite(wanted) ? std::clamp(wanted, 0.0, 200.0) : 30;
        auto option = ui::makeView<ui::Button>(ui::Rect{{0, y}, {below.size.width, height}});
        option->setAccessibilityId("hv.dropdown.option" + std::to_string(i));
        option->setTitleStyle(style_.option);
        option->setTitleColor(style_.option.color);
        option->setTitle(dataSource.titleOfOption ? dataSource.titleOfOption(i) : std::string());
        option->setBackgroundColor(style_.optionBackground);
        option->addTarget(ui::ControlEvent::TouchUpInside, [this, i](ui::Control&) { chooseOption(i); });
        list_->addSubview(option);
        y += height;
        // The separator covers the last half point of its option and adds no height: options of 30
        // and 40 have lines at 29.5 and 69.5, and the full list is 70 high.
        auto line = ui::makeView<ui::View>(ui::Rect{{0, y - 0.5}, {below.size.width, 0.5}});
        line->setBackgroundColor(style_.separator);
        line->setUserInteractionEnabled(false);
        list_->addSubview(line);
    }
    // The list starts with no height while its options already have their final places; clipping
    // hides them until the growing frame uncovers them.
    list_->setClipsToBounds(true);
    host->addSubview(list_);
    const ui::Rect full{below.origin, {below.size.width, y}};
    services_.application().animator().animate(kOpenSeconds, [&] { list_->setFrame(full); });
    turnArrow(true);
}

void DropdownMenu::close() {
    if (!list_) return;
    list_->removeFromSuperview();
    list_.reset();
    if (backdrop_) backdrop_->removeFromSuperview();
    backdrop_.reset();
    turnArrow(false);
}

void DropdownMenu::turnArrow(bool open) {
    const auto turn = open ? ui::AffineTransform::rotation(std::numbers::pi) : ui::AffineTransform{};
    // Outside a window the arrow takes its new position at once, without animation.
    if (!window()) {
        arrow_->setTransform(turn);
        return;
    }
    services_.application().animator().animate(kOpenSeconds, [&] { arrow_->setTransform(turn); });
}

void DropdownMenu::chooseOption(int index) {
    // The count is asked afresh, so an index that was valid when the list opened is ignored if the
    // options have since shrunk below it.
    if (index < 0 || index >= optionCount()) return;
    std::string chosen = dataSource.titleOfOption ? dataSource.titleOfOption(index) : std::string();
    setTitle(chosen);
    close();
    if (didSelectOption) didSelectOption(index, chosen);
}

void DropdownMenu::describe(nlohmann::json& out) const {
    View::describe(out);
    out["title"] = title_;
    out["open"] = isOpen();
}

}  // namespace hv
