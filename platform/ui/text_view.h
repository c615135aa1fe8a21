// Multi-line text views: wrapped attributed content from the top inside the container insets,
// scrolled by a content offset (and by a finger, when not editable), links drawn in the link colour
// and reported when tapped. Main thread only.
#pragma once

#include "platform/ui/scroll_drag.h"
#include "platform/ui/text_input_view.h"

namespace platform::ui {

class TextView : public TextInputView, public Scrollable {
public:
    TextView() : TextInputView(nullptr) {}
    explicit TextView(Keyboard& keyboard) : TextInputView(&keyboard) {}
    std::string_view kind() const override { return "TextView"; }

    // Around the text container, and the padding at each end of every line.
    Insets textContainerInset{8, 0, 8, 0};
    double lineFragmentPadding = 5;
    const Insets& contentInset() const { return contentInset_; }
    void setContentInset(const Insets& insets) { contentInset_ = insets, changed(); }
    Point contentOffset() const { return offset_; }
    void setContentOffset(Point offset) { offset_ = offset, changed(); }
    bool selectable = true;
    bool scrollEnabled = true;
    Color linkColor = Color::rgb(0, 122, 255);

    // The laid-out content's size: the view's width by the text's height with the container insets.
    Size contentSize(FontLibrary& fonts) const;
    // Moves the content offset the least that brings the lines of the range (clamped to the
    // text) into the view, within the content.
    void scrollRangeToVisible(FontLibrary& fonts, TextRange range);

    // A view that is not editable and whose text is taller than it scrolls up and down under a drag.
    bool movesHorizontally() const override { return false; }
    bool movesVertically() const override;

    // A tap on a link run of a view that is not editable: its address and range. The answer (whether the system should open
    // it) is the caller's own business; the tap is reported once either way.
    std::function<bool(TextView&, const std::string& url, TextRange range)> shouldInteractWithUrl;

    void touch(TouchPhase phase, Point p) override;
    void drawContent(DrawContext& context) const override;
    void describe(nlohmann::json& out) const override;

protected:
    bool insertsLineBreaks() const override { return true; }
    const char* changeNotification() const override;

private:
    Rect textRect() const;
    TextBox textBox() const;
    AttributedString withLinkColour(const AttributedString& text) const;
    FontLibrary* fonts() const;
    // The largest offset that keeps the content's end in the view.
    double mostOffset(FontLibrary& fonts) const;

    Insets contentInset_;
    Point offset_;
    ScrollDrag drag_;
    // The fonts of the last drawing, for a tap on a view made without a keyboard.
    mutable FontLibrary* drawnWith_ = nullptr;
};

}  // namespace platform::ui
