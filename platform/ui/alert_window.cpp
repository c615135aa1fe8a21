// Alert windows built from the presenter's records, and taps turned into dismissals.
#include "platform/ui/alert_window.h"

#include "platform/ui/button.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/label.h"
#include "platform/ui/text_field.h"

#include <algorithm>
#include <set>

namespace platform::ui {
namespace {

// Keeps one window on screen for each alert the presenter holds. refresh() compares the
// presenter's list with shown_ by id, builds windows for new alerts and removes those whose alert
// is gone. makeAlertWindow lays a panel out from top to bottom and centres it once its height is
// known. A tap comes back through tapped(), which stores the field texts in the presenter,
// dismisses the alert there and refreshes.
constexpr double kPanelWidth = 270;
constexpr double kPanelPadding = 16;
constexpr double kAlertButtonHeight = 44;
constexpr double kAlertFieldHeight = 30;
// Ids of the parts, for tests and the tree dump.
constexpr const char* kAlertWindowId = "alert";
// The field's index is appended. tapped() finds the fields by these ids, so both places must build
// them alike, counting from 0 without a gap.
constexpr const char* kAlertFieldId = "alert.field.";
constexpr const char* kAlertButtonId = "alert.button.";

}  // namespace

AlertWindows::~AlertWindows() {
    // The window list shares ownership, so dropping shown_ alone would leave windows up whose
    // buttons call back into this object.
    for (const auto& [id, window] : shown_) windows_.remove(*window);
}

Window* AlertWindows::windowOf(AlertPresenter::AlertId id) const {
    auto it = shown_.find(id);
    return it == shown_.end() ? nullptr : it->second.get();
}

void AlertWindows::refresh() {
    std::set<AlertPresenter::AlertId> live;
    for (const AlertPresenter::Shown& alert : presenter_.shown()) {
        live.insert(alert.id);
        // A window already up is left as it was built, so a refresh for another alert does not
        // reset what is being typed in it.
        if (shown_.count(alert.id)) continue;
        // Copied for the callback, which outlives this loop's list of alerts.
        const AlertPresenter::AlertId id = alert.id;
        auto window = makeAlertWindow(alert, windows_.screen().bounds, fonts_, keyboard_,
                                      [this, id](size_t button) { tapped(id, button); });
        windows_.add(window);
        shown_.emplace(alert.id, std::move(window));
    }
    for (auto it = shown_.begin(); it != shown_.end();) {
        if (live.count(it->first)) {
            ++it;
            continue;
        }
        windows_.remove(*it->second);
        it = shown_.erase(it);
    }
}

std::shared_ptr<Window> makeAlertWindow(const AlertPresenter::Shown& alert, const Rect& screen, FontLibrary& fonts,
                                        Keyboard* keyboard, std::function<void(size_t)> tapped) {
    auto window = std::make_shared<Window>(screen);
    window->setLevel(kWindowLevelAlert);
    window->setAccessibilityId(kAlertWindowId);
    window->setBackgroundColor(Color{0, 0, 0, 0.4});
    const double inner = kPanelWidth - 2 * kPanelPadding;
    // The height stays 0 until the parts are stacked; the final frame is set at the end.
    auto panel = makeView<View>({0, 0, kPanelWidth, 0});
    panel->setBackgroundColor(Color::hex(0xf7f7f7));
    panel->setCornerRadius(12);
    panel->setClipsToBounds(true);
    double y = kPanelPadding + 4;
    const auto addLabel = [&](const std::string& text, double size, bool bold) {
        // A missing title or message takes no room, not even its gap.
        if (text.empty()) return;
        auto label = makeView<Label>({kPanelPadding, y, inner, 0});
        label->setStyle(TextStyle{.fontName = "DejaVu Sans", .fontSize = size, .bold = bold, .alignment = TextAlignment::Center});
        label->setNumberOfLines(0);
        label->setText(text);
        // The label's height for the inner width of 238 decides where the next part starts. From y
        // 20, a title 20 high puts the message at 46, and a message 16 high leaves y at 68.
        const Size size2 = label->sizeThatFits(fonts, inner);
        label->setFrame({kPanelPadding, y, inner, size2.height});
        panel->addSubview(label);
        y += size2.height + 6;
    };
    addLabel(alert.title, 17, true);
    addLabel(alert.message, 13, false);
    for (size_t i = 0; i < alert.textFields.size(); i++) {
        y += 6;
        // Without a keyboard the field is built by the constructor that takes none.
        auto field = keyboard ? makeView<TextField>({kPanelPadding, y, inner, kAlertFieldHeight}, *keyboard)
                               : makeView<TextField>({kPanelPadding, y, inner, kAlertFieldHeight});
        field->setBackgroundColor(Color::white());
        field->setBorderColor(Color::hex(0xc8c8c8));
        field->setBorderWidth(0.5);
        field->setLeftPadding(6);
        field->setFont("DejaVu Sans", 13);
        field->setPlaceholder(alert.textFields[i].placeholder);
        field->setText(alert.textFields[i].text);
        field->setSecureTextEntry(alert.textFields[i].secure);
        field->setAccessibilityId(kAlertFieldId + std::to_string(i));
        panel->addSubview(field);
        y += kAlertFieldHeight;
    }
    y += kPanelPadding;
    // Two buttons side by side, any other count stacked.
    const size_t count = alert.buttonTitles.size();
    const bool sideBySide = count == 2;
    for (size_t i = 0; i < count; i++) {
        const double width = sideBySide ? kPanelWidth / 2 : kPanelWidth;
        // Two buttons share one row at x 0 and 135. Three span the full 270 and sit at y, y + 44
        // and y + 88.
        const Rect frame = sideBySide ? Rect{width * static_cast<double>(i), y, width, kAlertButtonHeight}
                                      : Rect{0, y + kAlertButtonHeight * static_cast<double>(i), width, kAlertButtonHeight};
        auto button = makeView<Button>(frame);
        button->setTitle(alert.buttonTitles[i]);
        const AlertButtonStyle style = alert.buttonStyles[i];
        button->setTitleColor(style == AlertButtonStyle::Destructive ? Color::rgb(255, 59, 48) : Color::rgb(0, 122, 255));
        button->setTitleStyle(TextStyle{.fontName = "DejaVu Sans", .fontSize = 17, .bold = style == AlertButtonStyle::Cancel});
        button->setBorderWidth(0.5);
        button->setBorderColor(Color::hex(0xdcdcdc));
        button->setAccessibilityId(kAlertButtonId + std::to_string(i));
        // The callback is captured by copy, as the parameter is gone by the time a button is
        // tapped.
        button->addTarget(ControlEvent::TouchUpInside, [tapped, i](Control&) {
            if (tapped) tapped(i);
        });
        panel->addSubview(button);
    }
    y += sideBySide ? kAlertButtonHeight : kAlertButtonHeight * static_cast<double>(count);
    // y is now the panel's whole height. On a screen 800 high, a panel of 164 starts 318 below the
    // screen's top.
    panel->setFrame({screen.minX() + (screen.size.width - kPanelWidth) / 2, screen.minY() + (screen.size.height - y) / 2,
                     kPanelWidth, y});
    window->addSubview(panel);
    return window;
}

void AlertWindows::tapped(AlertPresenter::AlertId id, size_t button) {
    auto it = shown_.find(id);
    // The alert's window may already have been removed by a refresh; the tap then does nothing.
    if (it == shown_.end()) return;
    const auto window = it->second;  // alive until the tap is done
    for (size_t i = 0;; i++) {
        auto* field = dynamic_cast<TextField*>(window->viewWithAccessibilityId(kAlertFieldId + std::to_string(i)));
        // The first index without a field ends the search, so an alert with no fields stops at
        // once.
        if (!field) break;
        field->commitMarkedText();
        // Has to come before dismiss(), which copies the stored texts into the answer and erases
        // the record.
        presenter_.setFieldText(id, i, field->text());
        if (field->isFirstResponder()) field->resignFirstResponder();
    }
    presenter_.dismiss(id, button);
    // Removes the window now instead of waiting for a change call, and also when dismiss() found
    // the alert already gone.
    refresh();
}

}  // namespace platform::ui
