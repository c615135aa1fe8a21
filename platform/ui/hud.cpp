// The status HUD's window and message box, built on the main loop from posted requests, and the
// loading HUD as a plain overlay view.
#include "platform/ui/hud.h"

#include "platform/ui/draw_context.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/progress_view.h"

#include <cairo.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::ui {
namespace {

// Shows short messages in a window of their own and a spinner over a single view. The public
// StatusHud calls post closures to the main loop, where State lays out a fresh box for each
// message, adds the window to the stack if it is not there yet and schedules its removal. The
// closures hold State weakly, so they do nothing once the HUD is gone. LoadingHud works directly
// on its host's subviews instead, without posting or timing.
constexpr double kHudPadding = 16;
constexpr double kHudIconSide = 32;
constexpr double kHudGap = 8;

// The error style's mark: a white ring with a cross.
class HudErrorMark : public View {
public:
    HudErrorMark() { setUserInteractionEnabled(false); }
    std::string_view kind() const override { return "HudErrorMark"; }
    void drawContent(DrawContext& context) const override {
        cairo_t* cr = context.cairo();
        const Rect& b = bounds();
        // The stroke is 2.5 wide and reaches 1.25 beyond the radius, so taking off 1.5 keeps the
        // ring inside the bounds: a side of 32 gives r = 14.5 and an outer edge at 15.75.
        const double r = std::min(b.size.width, b.size.height) / 2 - 1.5;
        if (r <= 0) return;
        const double cx = b.minX() + b.size.width / 2, cy = b.minY() + b.size.height / 2, k = r * 0.45;
        cairo_set_source_rgba(cr, 1, 1, 1, 1);
        cairo_set_line_width(cr, 2.5);
        cairo_arc(cr, cx, cy, r, 0, 2 * std::numbers::pi);
        cairo_stroke(cr);
        cairo_move_to(cr, cx - k, cy - k), cairo_line_to(cr, cx + k, cy + k);
        cairo_move_to(cr, cx + k, cy - k), cairo_line_to(cr, cx - k, cy + k);
        cairo_stroke(cr);
    }
};

std::string hudCappedText(std::string text) {
    if (text.size() <= StatusHud::kMaxTextBytes) return text;
    // The byte at `cut` is the first one dropped. If a three-byte character starts at 4095, byte
    // 4096 is a continuation byte, so the cut steps back to 4095 and the whole character goes.
    size_t cut = StatusHud::kMaxTextBytes;
    // Not inside a UTF-8 sequence.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) cut--;
    text.resize(cut);
    return text;
}

}  // namespace

// What the HUD keeps between messages. StatusHud holds the owning pointer and posted closures lock
// a weak one; the loop, window stack, fonts and images are references and must outlive it.
struct StatusHud::State {
    RunLoop& loop;
    WindowStack& windows;
    FontLibrary& fonts;
    ImageLibrary& images;
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::string text;
    bool showing = false;
    DelayedCall hideLater;

    State(RunLoop& l, WindowStack& w, FontLibrary& f, ImageLibrary& i) : loop(l), windows(w), fonts(f), images(i) {
        window->setLevel(kWindowLevelHud);
        window->setUserInteractionEnabled(false);
        window->setAccessibilityId("hud");
    }

    // Does nothing more than cancel the timer when no message is up, so dismiss, the timer and the
    // destructor may all call it. The old box stays in the window until the next show() clears it.
    void hide() {
        hideLater.cancel();
        if (!showing) return;
        showing = false;
        text.clear();
        windows.remove(*window);
    }

    void show(std::string message, bool errorMark, const std::string& iconName, double seconds) {
        // Walks a copy of the list, since removing a child changes the window's own.
        for (auto subviews = window->subviews(); const auto& child : subviews) child->removeFromSuperview();
        const Rect screen = windows.screen().bounds;
        window->setFrame(screen);

        TextStyle style{.fontName = "DejaVu Sans", .fontSize = 15, .bold = true, .color = Color::white(),
                        .alignment = TextAlignment::Center};
        // The box leaves 80 points of the screen free and is at most 280 wide, padding included: a
        // 320 wide screen gives 240 - 32 = 208 for the text, a 390 wide one 248. The floor of 40
        // keeps a tiny screen from giving a negative width.
        const double maxText = std::max(40.0, std::min(screen.size.width - 80, 280.0) - 2 * kHudPadding);
        const Size textSize = measureText(fonts, message, style, TextBox{maxText, 0, 0, false});
        const bool hasIcon = errorMark || !iconName.empty();
        const double icon = hasIcon ? kHudIconSide : 0;
        const double gap = hasIcon && !message.empty() ? kHudGap : 0;
        // With a mark or icon the content is at least 68 wide: a text 40 wide and 18 high gives a
        // box of 68 + 32 = 100 by 16 + 32 + 8 + 18 + 16 = 90.
        const double width = std::max({textSize.width, icon, hasIcon ? 68.0 : 0.0}) + 2 * kHudPadding;
        const double height = kHudPadding + icon + gap + textSize.height + kHudPadding;

        auto box = makeView<View>({(screen.size.width - width) / 2, (screen.size.height - height) / 2, width, height});
        box->setBackgroundColor(Color::rgb(0, 0, 0, 0.8));
        box->setCornerRadius(10);
        box->setAccessibilityId("hud.box");
        if (errorMark) {
            box->addSubview(makeView<HudErrorMark>({(width - icon) / 2, kHudPadding, icon, icon}));
        } else if (hasIcon) {
            auto art = makeView<ImageView>({(width - icon) / 2, kHudPadding, icon, icon});
            art->setContentMode(ContentMode::AspectFit);
            art->setImage(images, iconName);
            box->addSubview(art);
        }
        auto label = makeView<Label>({kHudPadding, kHudPadding + icon + gap, width - 2 * kHudPadding, textSize.height});
        label->setStyle(style);
        label->setNumberOfLines(0);
        label->setText(message);
        box->addSubview(label);
        window->addSubview(box);

        text = std::move(message);
        // A message that replaces another reuses the window already in the stack; adding it again
        // would break the pairing with the single remove in hide().
        if (!showing) windows.add(window);
        showing = true;
        // Infinity and NaN get the default, not the maximum; 200 becomes 60 and -1 becomes 1.5.
        const double stay = seconds > 0 && std::isfinite(seconds) ? std::min(seconds, kMaxSeconds) : kDefaultSeconds;
        // The callback holds a plain `this`, so hide() must cancel it before State goes; the
        // destructor sees to that by calling hide().
        hideLater = DelayedCall(loop, stay, [this] { hide(); });
    }
};

StatusHud::StatusHud(RunLoop& mainLoop, WindowStack& windows, FontLibrary& fonts, ImageLibrary& images)
    : state_(std::make_shared<State>(mainLoop, windows, fonts, images)) {}

StatusHud::~StatusHud() { state_->hide(); }

// The text is capped on the calling thread, before it is queued; the window and views are touched
// only when the closure runs on the loop.
void StatusHud::showError(std::string text, double seconds) {
    state_->loop.post([weak = std::weak_ptr<State>(state_), text = hudCappedText(std::move(text)), seconds]() mutable {
        if (auto state = weak.lock()) state->show(std::move(text), true, {}, seconds);
    });
}

void StatusHud::showMessage(std::string text, std::string iconName, double seconds) {
    state_->loop.post([weak = std::weak_ptr<State>(state_), text = hudCappedText(std::move(text)), icon = std::move(iconName),
                       seconds]() mutable {
        if (auto state = weak.lock()) state->show(std::move(text), false, icon, seconds);
    });
}

void StatusHud::dismiss() {
    state_->loop.post([weak = std::weak_ptr<State>(state_)] {
        if (auto state = weak.lock()) state->hide();
    });
}

// Read without a lock, and unchanged by a posted message until the loop has run it.
bool StatusHud::isShowing() const { return state_->showing; }
std::string StatusHud::text() const { return state_->text; }
std::shared_ptr<Window> StatusHud::window() const { return state_->window; }

std::shared_ptr<LoadingHud> LoadingHud::show(View& host, RunLoop* loop, std::string text) {
    const Size size = host.bounds().size;
    // The frame starts at the host's bounds origin, so it covers the visible part of a host whose
    // origin is not zero. The size is taken once, here.
    auto hud = makeView<LoadingHud>({host.bounds().origin, size});
    const double side = text.empty() ? 80 : 110;
    auto box = makeView<View>({(size.width - side) / 2, (size.height - side) / 2, side, side});
    box->setBackgroundColor(Color::rgb(0, 0, 0, 0.75));
    box->setCornerRadius(8);
    // Without a text the spinner is centred in the box of 80, at 21.5 both ways; with one it spans
    // 22 to 59, above the label at 68.
    auto spinner = makeView<ActivityIndicatorView>({(side - 37) / 2, text.empty() ? (side - 37) / 2 : 22, 37, 37});
    spinner->setColor(Color::white());
    spinner->setRunLoop(loop);
    spinner->startAnimating();
    box->addSubview(spinner);
    if (!text.empty()) {
        auto label = makeView<Label>({6, 68, side - 12, 24});
        label->setStyle({.fontName = "DejaVu Sans", .fontSize = 14, .color = Color::white(), .alignment = TextAlignment::Center});
        label->setText(hudCappedText(std::move(text)));
        box->addSubview(label);
    }
    hud->addSubview(box);
    host.addSubview(hud);
    return hud;
}

// Searches direct subviews only, from the last, which is the front-most. The host keeps ownership
// of the result.
LoadingHud* LoadingHud::find(View& host) {
    const auto& children = host.subviews();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (auto* hud = dynamic_cast<LoadingHud*>(it->get())) return hud;
    return nullptr;
}

bool LoadingHud::hide(View& host) {
    LoadingHud* hud = find(host);
    if (!hud) return false;
    // The host may have held the last reference, so `hud` must not be used after this. HUDs shown
    // twice need hiding twice.
    hud->removeFromSuperview();
    return true;
}

}  // namespace platform::ui
