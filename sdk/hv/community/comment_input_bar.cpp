// The comment bar: its parts and layout, keyboard modes, the ride on the keyboard, emoji and
// delete keys, sending and the touches that end editing.
#include "sdk/hv/community/comment_input_bar.h"

#include "sdk/hv/accountlists/account_list_page.h"
#include "sdk/hv/core/page_text.h"
#include "sdk/hv/core/reply_values.h"
#include "sdk/hv/ui/hex_color.h"
#include "sdk/hv/ui/sdk_image.h"

#include "platform/ui/application.h"
#include "platform/ui/keyboard.h"

#include <algorithm>

namespace hv {

namespace ui = platform::ui;

// Runs the comment bar: it grows with its text, follows the keyboard, swaps in the emoji keys and
// passes send taps to the delegate. Text edits, typed or from the emoji keys, end in
// textViewDidChange, which restyles the text, measures it and resizes the bar upwards. Keyboard
// notifications move the bar, and a bar without room on its page is lifted into the window until
// the keyboard hides or editing ends. keyboardType_ holds the current input mode, keepsIdle_ fixes
// the height while nobody types, and lifted_ tells whose coordinates the frame is in.
bool EnlargedButton::pointInside(ui::Point p) const {
    const ui::Rect& b = bounds();
    return p.x >= b.minX() - touchOutset.left && p.x < b.maxX() + touchOutset.right &&
           p.y >= b.minY() - touchOutset.top && p.y < b.maxY() + touchOutset.bottom;
}

HVInputView::HVInputView(ui::AppServices& services, ShareVale& vale)
    : services_(services), vale_(vale), notes_(services.keyboard().notifications()),
      notesLifetime_(notes_.lifetime()) {
    setAccessibilityId("hv.input");
    setBackgroundColor(ui::Color::white());

    bgView_ = std::make_shared<ui::View>();
    bgView_->setAccessibilityId("hv.input.box");
    bgView_->setBackgroundColor(colorWithHexString("#f0f0f0"));
    bgView_->setCornerRadius(3);
    bgView_->setClipsToBounds(true);

    textView_ = std::make_shared<ui::TextView>(services.keyboard());
    textView_->setAccessibilityId("hv.input.text");
    textView_->setBackgroundColor(ui::Color::clear());
    textView_->setFont(services.systemFontName(), kFontSize);
    textView_->returnKeyKind = ui::ReturnKeyKind::Send;
    textView_->enablesReturnKeyAutomatically = true;
    textView_->setPlaceholder(kPlaceholder);
    textView_->placeholderColor = colorWithHexString("#B4B4B4");
    textView_->textContainerInset = {};
    // The bar outlives its own text view's callbacks.
    textView_->shouldBeginEditing = [this](ui::TextInputView&) { return textViewShouldBeginEditing(); };
    textView_->shouldChangeCharacters = [this](ui::TextInputView&, ui::TextRange, const std::string& text) {
        return shouldChange(text);
    };
    textView_->didChange = [this](ui::TextInputView&) { textViewDidChange(); };
    textView_->didEndEditing = [this](ui::TextInputView&) { textViewDidEndEditing(); };

    emojiBtn_ = std::make_shared<EnlargedButton>();
    emojiBtn_->setAccessibilityId("hv.input.emoji");
    emojiBtn_->setImage(services.images(), sdkImageName(services, "hv_tab_emoji0.png"));
    emojiBtn_->touchOutset = {12, 20, 12, 20};
    emojiBtn_->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { toggleKeyboardDidClick(); });

    sendBtn_ = std::make_shared<ui::Button>();
    sendBtn_->setAccessibilityId("hv.input.send");
    sendBtn_->setTitle("发送");
    sendBtn_->setTitleColor(colorWithHexString("#6137E7"));
    sendBtn_->setTitleStyle({.fontName = services.systemFontName(), .fontSize = 17, .bold = true});
    sendBtn_->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { doSendBtnClick(); });

    // The hairline along the top edge.
    lineView_ = std::make_shared<ui::View>();
    lineView_->setBackgroundColor(colorWithHexString("#D2D2D2"));
    lineView_->setUserInteractionEnabled(false);

    // Not a subview of the bar: it is inserted beside it when the keyboard shows, and setBarFrame
    // stretches it from the bar's bottom edge downwards.
    bottomBGView_ = std::make_shared<ui::View>();
    bottomBGView_->setAccessibilityId("hv.input.bottom");
    bottomBGView_->setBackgroundColor(ui::Color::white());

    // The grey box goes in before the text view, which has a clear background and is drawn over
    // it.
    addSubview(bgView_);
    addSubview(textView_);
    addSubview(emojiBtn_);
    addSubview(sendBtn_);
    addSubview(lineView_);

    // Both observers capture this, so their tokens are kept for the destructor to unregister them.
    showToken_ = notes_.addObserver(ui::kKeyboardWillShowNotification,
                                   [this](const platform::Notification& note) { keyboardWillShow(note); });
    hideToken_ = notes_.addObserver(ui::kKeyboardWillHideNotification,
                                   [this](const platform::Notification& note) { keyboardWillHide(note); });
}

HVInputView::~HVInputView() {
    // notes_ is a plain reference, so it may be used only while its lifetime token is alive.
    // Without the removal a later keyboard notification would call into a destroyed bar.
    if (!notesLifetime_.expired()) {
        notes_.removeObserver(showToken_);
        notes_.removeObserver(hideToken_);
    }
    // The emoji keys and the filler live in the window or the page, not inside the bar, so they
    // would stay on screen after it. The emoji keys' callbacks also capture this.
    if (stickerKeyboard_) stickerKeyboard_->removeFromSuperview();
    bottomBGView_->removeFromSuperview();
}

HVStickerKeyboard& HVInputView::stickerKeyboard() {
    if (stickerKeyboard_) return *stickerKeyboard_;
    stickerKeyboard_ = std::make_shared<HVStickerKeyboard>(services_);
    // This frame is provisional; placeStickerKeyboard replaces it with the keyboard's own frame
    // before the keys are shown.
    stickerKeyboard_->setFrame({{0, 0}, {bounds().size.width, stickerKeyboard_->preferredHeight()}});
    stickerKeyboard_->didTapEmoji = [this](const HVEmoji& emoji) { emojiDidTap(&emoji); };
    stickerKeyboard_->didTapDelete = [this] { deleteDidTap(); };
    stickerKeyboard_->didTapSend = [this] { doSendBtnClick(); };
    return *stickerKeyboard_;
}

// Measured from the right and bottom edges, so the button stays beside the last line as the bar
// grows. In a bar 375 wide and 44 high without side strips it sits at x 320, y 7.5, and the emoji
// button, placed from it, at x 291.
ui::Rect HVInputView::frameSendBtn() const {
    return {{bounds().size.width - sides_.right - 55, bounds().size.height - 36.5}, {50, 24}};
}

ui::Rect HVInputView::frameEmojiBtn() const {
    const ui::Rect send = frameSendBtn();
    return {{send.minX() - 29, send.minY()}, {24, 24}};
}

// The box fills the space between the left margin and the emoji button: with the button at x 291
// and no side strip it is 271 wide. The 25 left out of the height is 12.5 above and 12.5 below,
// the same 25 heightThatFits adds. A bar lower than 25 uses its whole height rather than a
// negative one.
ui::Rect HVInputView::frameTextView() const {
    const double height = bounds().size.height - 25;
    const double left = sides_.left + 10;
    return {{left, 12.5}, {std::max(0.0, frameEmojiBtn().minX() - 10 - left), height < 0 ? bounds().size.height : height}};
}

ui::Rect HVInputView::frameBgView() const {
    return {{sides_.left + 10, 5}, {frameTextView().size.width, std::max(0.0, bounds().size.height - 10)}};
}

void HVInputView::layoutSubviews() {
    // Read first, because the frame methods below subtract these side strips.
    sides_ = ui::unsafeSides(*this);
    sendBtn_->setFrame(frameSendBtn());
    emojiBtn_->setFrame(frameEmojiBtn());
    textView_->setFrame(frameTextView());
    bgView_->setFrame(frameBgView());
    // One device pixel: at scale 3 the line is a third of a point high.
    const double hairline = 1 / std::max(1.0, services_.application().windows().screen().scale);
    lineView_->setFrame({{0, 0}, {bounds().size.width, hairline}});
    refreshTextUI();
}

// Measures a single character for the line height and adds spacing only between lines. If one line
// measured 20, four lines would give 4 * 20 + 3 * 5 = 95.
double HVInputView::heightWithLine(int lines) {
    const double oneLine =
        getHeightWithText(services_.fonts(), std::string("无"), std::max(1.0, frameTextView().size.width), kFontSize);
    return lines * oneLine + (lines - 1) * kLineSpacing;
}

// An idle bar has a fixed height whatever text it holds. While typing, the text height is held
// between one line and kMaxLines, then the margins are added: with 20 a line, an empty box gives
// 45 and a very long text stops at 120, after which the box scrolls.
double HVInputView::heightThatFits() {
    if (keepsIdle_) return kIdleHeight;
    const double used = textView_->attributedText().empty()
                            ? 0
                            : textView_->contentSize(services_.fonts()).height - textView_->textContainerInset.top -
                                  textView_->textContainerInset.bottom;
    return std::min(heightWithLine(kMaxLines), std::max(heightWithLine(1), used)) + 25;
}

std::string HVInputView::plainText() const { return textView_->attributedText().plainText(); }

void HVInputView::clearText() {
    textView_->setText("");
    textView_->setFont(services_.systemFontName(), kFontSize);
    // The origin stays and only the height shrinks to the emptied text. If the box was being
    // edited, resigning then ends the edit, and textViewDidEndEditing puts the bar back at the
    // page's bottom.
    const ui::Rect now = frame();
    setBarFrame({now.origin, {now.size.width, heightThatFits()}});
    if (isFirstResponder()) resignFirstResponder();
}

void HVInputView::changeKeyboardTo(unsigned type) {
    // Choosing the current type again does nothing, so the input view is not reloaded needlessly.
    if (type == keyboardType_) return;
    keyboardType_ = type;
    if (type > kEmoji) return;
    emojiBtn_->setImage(services_.images(),
                        sdkImageName(services_, type == kEmoji ? "hv_tab_emoji1.png" : "hv_tab_emoji0.png"));
    // A height makes the text view reserve room for the emoji keys, which placeStickerKeyboard
    // lays over that room; nullopt brings back the system keyboard. Going idle skips the reload
    // because the keyboard is about to leave.
    textView_->setInputViewHeight(type == kEmoji ? std::optional<double>(stickerKeyboard().preferredHeight())
                                                 : std::nullopt);
    if (type != kIdle) textView_->reloadInputViews();
    placeStickerKeyboard();
}

// Rebuilds the text in one uniform look, with backed runs replaced by their backing text. Text
// still being composed by an input method has a marked range and is left alone, since replacing it
// would break the composition.
void HVInputView::refreshTextUI() {
    const ui::AttributedString& old = textView_->attributedText();
    if (old.empty() || textView_->markedRange()) return;
    ui::TextAttributes look;
    look.fontName = services_.systemFontName();
    look.fontSize = kFontSize;
    look.color = colorWithHexString("#3B3B3B");
    look.paragraph = ui::ParagraphStyle{.lineSpacing = kLineSpacing};
    ui::AttributedString rebuilt(plainText(), look);
    if (rebuilt == old) return;
    const auto oldLength = static_cast<std::int64_t>(old.length());
    // Keeps the caret's distance from the end: caret 5 in a text of 10 units that becomes 12 moves
    // to 7. The sum is signed because a shorter text can push it below zero, and it is clamped
    // before use. A selection collapses to a caret.
    const auto caret = static_cast<std::int64_t>(textView_->selectedRange().location) +
                       static_cast<std::int64_t>(rebuilt.length()) - oldLength;
    const auto newLength = static_cast<std::int64_t>(rebuilt.length());
    textView_->setAttributedText(std::move(rebuilt));
    textView_->setTypingAttributes(look);
    textView_->setSelectedRange({static_cast<size_t>(std::clamp<std::int64_t>(caret, 0, newLength)), 0});
}

// The single place where bar and filler move together. With a screen 800 high and the bar's bottom
// at 500, the filler covers the 300 below. Both have to share a superview for the numbers to
// match.
void HVInputView::setBarFrame(const ui::Rect& frame) {
    View::setFrame(frame);
    const double screenHeight = services_.application().windows().screen().bounds.size.height;
    bottomBGView_->setFrame({{0, frame.maxY()}, {frame.size.width, std::max(0.0, screenHeight - frame.maxY())}});
}

void HVInputView::setFrame(const ui::Rect& frame, bool animated) {
    if (frame == this->frame()) return;
    textView_->scrollRangeToVisible(services_.fonts(), textView_->selectedRange());
    // Layout is forced inside the closure so that, when animated, the controls move along with the
    // bar instead of jumping afterwards.
    const auto change = [this, frame] {
        setBarFrame(frame);
        setNeedsLayout();
        layoutIfNeeded();
        // The scroll above measured the box at its old height: a box that grew would show past its text.
        textView_->scrollRangeToVisible(services_.fonts(), textView_->selectedRange());
    };
    if (animated)
        services_.application().animator().animate(0.25, change);
    else
        change();
}

bool HVInputView::resignFirstResponder() {
    // Set before the text view resigns, so the height measured when editing ends is the idle one.
    // Leaving the type at kIdle also means the next edit really switches to kSystem, which drops a
    // leftover emoji input height.
    keepsIdle_ = true;
    changeKeyboardTo(kIdle);
    setNeedsLayout();
    return textView_->resignFirstResponder();
}

// Starting an edit runs textViewShouldBeginEditing, which sets kSystem, so the switch after it
// goes to kEmoji: a tap on an idle bar opens the emoji keys directly. While editing, taps
// alternate between the two.
void HVInputView::toggleKeyboardDidClick() {
    if (!isFirstResponder()) textView_->becomeFirstResponder();
    changeKeyboardTo(keyboardType_ == kSystem ? kEmoji : kSystem);
}

void HVInputView::doSendBtnClick() {
    if (delegate.inputViewDidClickSendButton) delegate.inputViewDidClickSendButton(*this);
}

bool HVInputView::textViewShouldBeginEditing() {
    // Cleared before the keyboard comes up, so keyboardWillShow measures the text instead of
    // returning the idle height.
    keepsIdle_ = false;
    changeKeyboardTo(kSystem);
    return delegate.inputViewShouldBeginEditing ? delegate.inputViewShouldBeginEditing(*this) : true;
}

bool HVInputView::shouldChange(const std::string& replacement) {
    // The return key acts as send, and returning false keeps its newline out of the text. Only a
    // lone newline counts; pasted text that contains newlines among other characters goes in
    // unchanged.
    if (replacement != "\n") return true;
    doSendBtnClick();
    return false;
}

void HVInputView::textViewDidChange() {
    // Restyling comes first because the font and line spacing decide the height measured next.
    refreshTextUI();
    const double h = heightThatFits();
    const ui::Rect now = frame();
    // The bottom edge stays on the keyboard and the top moves: with the bottom at 500, growing
    // from 45 to 66 takes the top from 455 to 434.
    setFrame({{now.minX(), now.maxY() - h}, {now.size.width, h}}, true);
    // setFrame returns early when the bar's frame is unchanged, so the box's own frame is set here
    // in either case.
    if (!keepsIdle_) textView_->setFrame(frameTextView());
    if (delegate.inputViewDidChange) delegate.inputViewDidChange(*this);
}

void HVInputView::textViewDidEndEditing() {
    keepsIdle_ = true;
    // Has to come before the placing below, which takes superview() to be the page and not the
    // window.
    returnToPage();
    if (superview()) {
        const double h = heightThatFits();
        const double y = superview()->bounds().size.height - h - superviewBottomInset();
        setBarFrame({{frame().minX(), y}, {frame().size.width, h}});
        setNeedsLayout();
    }
    placeStickerKeyboard();
    if (delegate.inputViewDidEndEditing) delegate.inputViewDidEndEditing(*this);
}

void HVInputView::emojiDidTap(const HVEmoji* emoji) {
    // A null emoji or one without an image string inserts nothing.
    if (!emoji || emoji->image.empty()) return;
    ui::AttributedString text = textView_->attributedText();
    const ui::TextRange selection = textView_->selectedRange();
    ui::TextAttributes backed = textView_->typingAttributes();
    // The inserted run carries its own string as backing text, so plainText() still yields the
    // emoji when the text is restyled or sent.
    backed.backingText = emoji->image;
    text.replaceCharacters(selection, emoji->image, backed);
    textView_->setAttributedText(std::move(text));
    // Text positions count UTF-16 units, not characters: an emoji of two units inserted at 3
    // leaves the caret at 5.
    textView_->setSelectedRange({selection.location + ui::toUtf16(emoji->image).size(), 0});
    textViewDidChange();
}

void HVInputView::deleteDidTap() {
    const ui::TextRange selection = textView_->selectedRange();
    if (selection.length == 0 && selection.location == 0) return;
    ui::AttributedString text = textView_->attributedText();
    ui::TextRange removed = selection;
    if (selection.length == 0) {
        // Without a selection a whole emoji before the caret goes at once, not half of its units.
        // The count is capped at the caret so the unsigned subtraction cannot wrap: with the caret
        // at 5 and two units, the range starts at 3 and the caret ends there.
        const size_t units = emojiDeleteLength(text.text(), selection.location);
        removed = {selection.location - std::min(units, selection.location), std::min(units, selection.location)};
    }
    text.deleteCharacters(removed);
    textView_->setAttributedText(std::move(text));
    textView_->setSelectedRange({removed.location, 0});
    // Called directly so that growth, restyling and the delegate's change callback also follow an
    // edit made from the emoji keys.
    textViewDidChange();
}

void HVInputView::liftIntoWindow(ui::Window& window) {
    ui::View* page = superview();
    if (!page || page == &window) return;
    const auto& siblings = page->subviews();
    pageIndex_ = static_cast<size_t>(
        std::find_if(siblings.begin(), siblings.end(), [this](const auto& v) { return v.get() == this; }) - siblings.begin());
    page_ = page->shared_from_this();
    lifted_ = true;
    // Converted while the bar still sits in the page; after addSubview its superview is the window
    // and the old frame would be read in the wrong coordinates.
    const ui::Rect inWindow = page->convertRect(frame(), &window);
    window.addSubview(shared_from_this());
    // The bar has just been added last, so this index puts the filler directly behind it.
    window.insertSubview(bottomBGView_, window.subviews().size() - 1);
    setBarFrame(inWindow);
}

void HVInputView::returnToPage() {
    if (!lifted_) return;
    // Cleared at once, because both keyboardWillHide and textViewDidEndEditing call this and the
    // second call must do nothing.
    lifted_ = false;
    auto page = page_.lock();
    page_.reset();
    ui::View* window = superview();
    if (!page) {
        // The page went while the bar rode on the keyboard: nothing is left to type into.
        bottomBGView_->removeFromSuperview();
        removeFromSuperview();
        return;
    }
    if (!window || window == page.get()) return;
    const ui::Rect inPage = window->convertRect(frame(), page.get());
    page->insertSubview(shared_from_this(), pageIndex_);
    if (bottomBGView_->superview()) page->insertSubview(bottomBGView_, pageIndex_);
    setBarFrame(inPage);
}

// The part of the window's bottom inset that the page does not already clear. With an inset of 34,
// a page reaching the window's bottom gives 34, one ending 20 above it gives 14, and one ending 49
// above it gives 0. Systems before version 11 get 0.
double HVInputView::superviewBottomInset() const {
    if (leadingInteger(vale_.version().value_or("")) < 11) return 0;
    ui::View* parent = superview();
    ui::Window* window = parent ? parent->window() : nullptr;
    if (!window) return 0;
    const double inset = services_.application().windows().safeInsets(*window).bottom;
    const double below = window->bounds().size.height -
                         parent->convertRect(parent->bounds(), window).maxY();
    return std::max(0.0, inset - std::max(0.0, below));
}

void HVInputView::keyboardWillShow(const platform::Notification& note) {
    ui::View* parent = superview();
    if (!parent) return;
    if (!bottomBGView_->superview()) {
        const auto& siblings = parent->subviews();
        const auto at = std::find_if(siblings.begin(), siblings.end(), [this](const auto& v) { return v.get() == this; });
        parent->insertSubview(bottomBGView_, static_cast<size_t>(at - siblings.begin()));
    }
    const double h = heightThatFits();
    const nlohmann::json& end = note.userInfo.value(ui::kKeyboardFrameEndKey, nlohmann::json::array());
    // The end frame is read as an array of four numbers, with the top at index 1 and the height at
    // 3. When these do not fit, the keyboard height counts as 0 and the bar is placed at the
    // page's bottom.
    const bool framed = end.is_array() && end.size() == 4 && end[1].is_number() && end[3].is_number();
    const double keyboardHeight = framed ? end[3].get<double>() : 0;
    const double duration = note.userInfo.value(ui::kKeyboardAnimationDurationKey, ui::kKeyboardAnimationDuration);
    // The keyboard's top where the page has it: a page that ends on a tab bar ends that bar's
    // height above the screen's bottom, and the keyboard covers the bar too.
    double y = parent->bounds().size.height - keyboardHeight - h;
    if (ui::Window* window = parent->window(); window && framed) {
        const ui::Point top = window->convertPointFrom({0, end[1].get<double>()}, nullptr);
        // With the keyboard's top at 500 in the window and the page starting at 64, the top is 436
        // in the page, and a bar 45 high goes to y 391.
        y = parent->convertPointFrom(top, window).y - h;
        if (y < 0) {
            liftIntoWindow(*window);
            // After the lift the bar's superview is the window, so y is worked out again in window
            // coordinates. The target below then reads minX from the converted frame.
            y = top.y - h;
        }
    }
    const ui::Rect target{{frame().minX(), y}, {frame().size.width, h}};
    services_.application().animator().animate(duration, [this, target] {
        setBarFrame(target);
        setNeedsLayout();
        layoutIfNeeded();
    });
    placeStickerKeyboard();
}

void HVInputView::keyboardWillHide(const platform::Notification& note) {
    // Done first so the measurements below use the page. If the page is gone, this removes the bar
    // and the missing superview ends the method.
    returnToPage();
    ui::View* parent = superview();
    if (!parent) return;
    bottomBGView_->removeFromSuperview();
    const double h = heightThatFits();
    const double duration = note.userInfo.value(ui::kKeyboardAnimationDurationKey, ui::kKeyboardAnimationDuration);
    const double y = parent->bounds().size.height - h - superviewBottomInset();
    const ui::Rect target{{frame().minX(), y}, {frame().size.width, h}};
    services_.application().animator().animate(duration, [this, target] {
        setBarFrame(target);
        setNeedsLayout();
        layoutIfNeeded();
    });
    placeStickerKeyboard();
}

void HVInputView::placeStickerKeyboard() {
    ui::Keyboard& keyboard = services_.keyboard();
    ui::Window* window = this->window();
    // The emoji keys show only in emoji mode, during an edit, with the keyboard up and the bar in
    // a window. Otherwise they are removed, but kept for the next use.
    const bool shown = keyboardType_ == kEmoji && isFirstResponder() && keyboard.shown() && window;
    if (!shown) {
        if (stickerKeyboard_) stickerKeyboard_->removeFromSuperview();
        return;
    }
    HVStickerKeyboard& sticker = stickerKeyboard();
    const ui::Rect at = keyboard.frame();
    sticker.setFrame({window->convertPointFrom(at.origin, nullptr), at.size});
    // In front: a bar riding in the window takes every other touch while typing.
    if (window->subviews().empty() || window->subviews().back().get() != &sticker)
        window->addSubview(sticker.shared_from_this());
}

// While typing the bar claims touches anywhere, which lets touch() notice one outside its bounds
// and end editing. When idle it takes only its own area.
bool HVInputView::pointInside(ui::Point p) const {
    return textView_->isFirstResponder() || bounds().contains(p);
}

void HVInputView::touch(ui::TouchPhase phase, ui::Point p) {
    View::touch(phase, p);
    if (phase == ui::TouchPhase::Began && isFirstResponder() && !bounds().contains(p)) resignFirstResponder();
}

void HVInputView::describe(nlohmann::json& out) const {
    out["keyboardType"] = keyboardType_;
    out["idle"] = keepsIdle_;
}

}  // namespace hv
