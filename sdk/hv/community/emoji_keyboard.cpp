// The emoji keyboard: paged keys, the page dots and the send key.
#include "sdk/hv/community/emoji_keyboard.h"

#include "sdk/hv/ui/hex_color.h"
#include "sdk/hv/ui/sdk_image.h"

#include "platform/ui/application.h"

#include <algorithm>
#include <cmath>

namespace hv {

namespace ui = platform::ui;

namespace {

// Lays out a paged grid of emoji keys with page dots and a send key, and hands each tap to a
// callback the owner sets. The constructor makes the keys and dots once from the shared emoji set,
// and layoutSubviews gives them their frames. The current page is not stored: it is worked out
// from the scroll view's offset and width whenever it is needed.
constexpr double kKeyArea = 170;
constexpr double kSendWidth = 64;
constexpr double kSendHeight = 36;

}  // namespace

// The handlers capture a plain this: the keyboard owns the keys, so a strong pointer to it in them
// would form a cycle.
HVStickerKeyboard::HVStickerKeyboard(ui::AppServices& services)
    : services_(services), emojis_(HVStickerDataManager::sharedInstance().allEmojis()) {
    setAccessibilityId("hv.emoji.keyboard");
    setBackgroundColor(colorWithHexString("#F7F7F7"));
    pages_ = std::make_shared<ui::ScrollView>();
    pages_->setAccessibilityId("hv.emoji.pages");
    pages_->setRunLoop(&services.application().loop());
    pages_->setPagingEnabled(true);
    pages_->setBounces(false);
    pages_->setShowsHorizontalScrollIndicator(false);
    // The dots get their colours in layoutSubviews, so without this request they would still mark
    // the old page after a swipe.
    pages_->onDidEndDecelerating = [this](ui::ScrollView&) { setNeedsLayout(); };
    addSubview(pages_);
    for (size_t i = 0; i < emojis_.size(); ++i) {
        auto key = std::make_shared<ui::Button>();
        key->setAccessibilityId("hv.emoji.key." + std::to_string(i));
        key->setTitle(emojis_[i].image);
        key->setFont(services.systemFontName(), 26);
        // A face drawn without colour glyphs still reads on the light keyboard.
        key->setTitleColor(colorWithHexString("#333333"));
        // The callback is tested at the tap, so it may be set after construction; while it is
        // empty the tap does nothing.
        key->addTarget(ui::ControlEvent::TouchUpInside, [this, i](ui::Control&) {
            if (didTapEmoji) didTapEmoji(emojis_[i]);
        });
        pages_->addSubview(key);
        emojiKeys_.push_back(std::move(key));
    }
    // Adds one delete key and one dot for each page, so the index in deleteKeys_ and dots_ is the
    // page number.
    for (int page = 0; page < pageCount(); ++page) {
        auto key = std::make_shared<ui::Button>();
        key->setAccessibilityId("hv.emoji.delete." + std::to_string(page));
        key->setImage(services.images(), sdkImageName(services, "hv_su_emojiDel.png"));
        key->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) {
            if (didTapDelete) didTapDelete();
        });
        pages_->addSubview(key);
        deleteKeys_.push_back(std::move(key));
        auto dot = std::make_shared<ui::View>();
        dot->setAccessibilityId("hv.emoji.dot." + std::to_string(page));
        dot->setCornerRadius(3);
        addSubview(dot);
        dots_.push_back(std::move(dot));
    }
    sendKey_ = std::make_shared<ui::Button>();
    sendKey_->setAccessibilityId("hv.emoji.send");
    sendKey_->setTitle("发送");
    sendKey_->setFont(services.systemFontName(), 15);
    sendKey_->setTitleColor(ui::Color::white());
    sendKey_->setBackgroundColor(colorWithHexString("#6137E7"));
    sendKey_->setCornerRadius(4);
    sendKey_->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) {
        if (didTapSend) didTapSend();
    });
    addSubview(sendKey_);
}

// Rounds up: 37 emojis at 23 a page give (37 + 22) / 23 = 2. An empty set still counts as one
// page, which keeps the upper bound in currentPage from going below 0.
int HVStickerKeyboard::pageCount() const {
    return std::max(1, static_cast<int>((emojis_.size() + kPerPage - 1) / kPerPage));
}

// Rounds to the nearest page: at width 320 an offset of 200 gives 0.625, so page 1. Before the
// first layout the width is 0, and the early return avoids dividing by it.
int HVStickerKeyboard::currentPage() const {
    const double width = pages_->bounds().size.width;
    if (width <= 0) return 0;
    return std::clamp(static_cast<int>(std::lround(pages_->contentOffset().x / width)), 0, pageCount() - 1);
}

double HVStickerKeyboard::preferredHeight() const {
    return kHeight + services_.application().windows().screen().safeInsets.bottom;
}

void HVStickerKeyboard::layoutSubviews() {
    const ui::Size full = bounds().size;
    // The keys keep out of a cutout's side strips, the send key out of the home indicator's strip.
    const ui::Insets sides = ui::unsafeSides(*this);
    const double bottom = full.height - ui::unsafeEnds(*this).bottom;
    const ui::Size size{std::max(0.0, full.width - sides.left - sides.right), full.height};
    // Read before setFrame changes the width used as divisor: offset 320 is page 1 at width 320,
    // but would round to page 0 at width 700.
    const int current = currentPage();
    pages_->setFrame({{sides.left, 8}, {size.width, kKeyArea}});
    pages_->setContentSize({size.width * pageCount(), kKeyArea});
    const double keyWidth = size.width / kColumns;
    const double keyHeight = kKeyArea / kRows;
    // Frames are in the scroll view's content coordinates. With 320-point pages, slot 10 of page 1
    // is column 2, row 1, so x is 320 + 2 * 40 = 400 and y is about 56.7.
    const auto place = [&](ui::View& key, int page, int slot) {
        key.setFrame({{page * size.width + (slot % kColumns) * keyWidth, (slot / kColumns) * keyHeight},
                      {keyWidth, keyHeight}});
    };
    for (size_t i = 0; i < emojiKeys_.size(); ++i)
        place(*emojiKeys_[i], static_cast<int>(i) / kPerPage, static_cast<int>(i) % kPerPage);
    // Slot 23 is column 7 of row 2, the bottom right corner, even on a page whose emojis do not
    // fill it.
    for (size_t page = 0; page < deleteKeys_.size(); ++page) place(*deleteKeys_[page], static_cast<int>(page), kPerPage);
    // Each dot has a 12-point cell and sits 3 points into it. Two dots on a 320-point width start
    // at 148, so they land at x 151 and 163.
    const double dotsWidth = static_cast<double>(dots_.size()) * 12;
    for (size_t i = 0; i < dots_.size(); ++i) {
        dots_[i]->setFrame({{sides.left + (size.width - dotsWidth) / 2 + static_cast<double>(i) * 12 + 3, kKeyArea + 14}, {6, 6}});
        dots_[i]->setBackgroundColor(static_cast<int>(i) == current ? colorWithHexString("#6137E7")
                                                                    : colorWithHexString("#D2D2D2"));
    }
    sendKey_->setFrame({{sides.left + size.width - kSendWidth - 10, bottom - kSendHeight - 4}, {kSendWidth, kSendHeight}});
}

void HVStickerKeyboard::describe(nlohmann::json& out) const {
    out["emoji"] = emojis_.size();
    out["page"] = currentPage();
    out["pages"] = pageCount();
}

}  // namespace hv
