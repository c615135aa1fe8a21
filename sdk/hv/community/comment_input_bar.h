// HVInputView: the comment bar at the bottom of the comment pages. A text box that grows from one
// to four lines while typing, an emoji button that swaps the system keyboard for the emoji
// keyboard and back, and a send key; it rides on the keyboard and hands the text, exactly as
// typed, to its delegate. Main thread only.
#pragma once

#include "sdk/hv/community/emoji_keyboard.h"

#include "sdk/hv/core/share_vale.h"

#include "platform/foundation/notification_center.h"
#include "platform/ui/app_services.h"
#include "platform/ui/button.h"
#include "platform/ui/text_view.h"

#include <functional>
#include <memory>
#include <string>

namespace hv {

class HVInputView;

// Every member may be empty; each gets the bar.
struct HVInputViewDelegate {
    std::function<bool(HVInputView&)> inputViewShouldBeginEditing;
    std::function<void(HVInputView&)> inputViewDidEndEditing;
    std::function<void(HVInputView&)> inputViewDidChange;
    std::function<void(HVInputView&)> inputViewDidClickSendButton;
};

// A button whose touch area reaches past its frame.
class EnlargedButton : public platform::ui::Button {
public:
    platform::ui::Insets touchOutset;
    bool pointInside(platform::ui::Point p) const override;
};

class HVInputView : public platform::ui::View {
public:
    enum KeyboardType : unsigned { kIdle = 0, kSystem = 1, kEmoji = 2 };
    static constexpr double kIdleHeight = 44;
    static constexpr double kFontSize = 16;
    static constexpr double kLineSpacing = 5;
    static constexpr int kMaxLines = 4;
    static constexpr const char* kPlaceholder = "请输入评论内容";

    // `vale` gives the system version the lift over the tab bar depends on; both outlive the bar.
    HVInputView(platform::ui::AppServices& services, ShareVale& vale);
    ~HVInputView() override;
    std::string_view kind() const override { return "HVInputView"; }

    HVInputViewDelegate delegate;

    platform::ui::TextView& textView() { return *textView_; }
    EnlargedButton& emojiBtn() { return *emojiBtn_; }
    platform::ui::Button& sendBtn() { return *sendBtn_; }
    platform::ui::View& bgView() { return *bgView_; }
    platform::ui::View& bottomBGView() { return *bottomBGView_; }
    // Made on first use.
    HVStickerKeyboard& stickerKeyboard();
    unsigned keyboardType() const { return keyboardType_; }
    bool keepsPreModeTextViewWillEdited() const { return keepsIdle_; }

    double heightThatFits();
    double heightWithLine(int lines);
    // The text to send: the content with each backed run read as its backing text.
    std::string plainText() const;
    void clearText();
    void changeKeyboardTo(unsigned type);
    void refreshTextUI();
    // Moves or resizes the bar (its bottom filler follows); an equal frame does nothing.
    void setFrame(const platform::ui::Rect& frame, bool animated);
    void setBarFrame(const platform::ui::Rect& frame);
    platform::ui::Rect frameSendBtn() const;
    platform::ui::Rect frameEmojiBtn() const;
    platform::ui::Rect frameTextView() const;
    platform::ui::Rect frameBgView() const;

    bool isFirstResponder() const { return textView_->isFirstResponder(); }
    bool resignFirstResponder();

    void toggleKeyboardDidClick();
    void doSendBtnClick();
    // The emoji keyboard's events.
    void emojiDidTap(const HVEmoji* emoji);
    void deleteDidTap();

    void layoutSubviews() override;
    bool pointInside(platform::ui::Point p) const override;
    void touch(platform::ui::TouchPhase phase, platform::ui::Point p) override;
    void describe(nlohmann::json& out) const override;

private:
    bool textViewShouldBeginEditing();
    bool shouldChange(const std::string& replacement);
    void textViewDidChange();
    void textViewDidEndEditing();
    void keyboardWillShow(const platform::Notification& note);
    void keyboardWillHide(const platform::Notification& note);
    // The emoji keyboard at the keyboard's frame while it is the input view; else away.
    void placeStickerKeyboard();
    // A keyboard whose top lies above the page (a short landscape screen) leaves no room on the
    // page: the bar then rides on it in the window, and goes back to the page when it hides.
    void liftIntoWindow(platform::ui::Window& window);
    void returnToPage();
    double superviewBottomInset() const;

    platform::ui::AppServices& services_;
    ShareVale& vale_;
    // The keyboard's centre; a bar let go after the whole user centre was torn down outlives it,
    // so the bar asks the lifetime before it unregisters.
    platform::NotificationCenter& notes_;
    std::weak_ptr<const void> notesLifetime_;
    std::shared_ptr<platform::ui::TextView> textView_;
    std::shared_ptr<EnlargedButton> emojiBtn_;
    std::shared_ptr<platform::ui::Button> sendBtn_;
    std::shared_ptr<platform::ui::View> bgView_;
    std::shared_ptr<platform::ui::View> lineView_;
    std::shared_ptr<platform::ui::View> bottomBGView_;
    std::shared_ptr<HVStickerKeyboard> stickerKeyboard_;
    // The page while the bar rides in the window, and the bar's place among its views.
    std::weak_ptr<platform::ui::View> page_;
    size_t pageIndex_ = 0;
    bool lifted_ = false;
    unsigned keyboardType_ = kSystem;
    bool keepsIdle_ = true;
    // Beside a screen's cutout, how far its side strips reach into the bar: its controls keep out.
    platform::ui::Insets sides_;
    platform::NotificationCenter::Token showToken_ = 0;
    platform::NotificationCenter::Token hideToken_ = 0;
};

}  // namespace hv
