// One-line text fields: content or placeholder centred vertically after a left padding, dots for
// secure entry, a caret while editing, and the return key asking shouldReturn. Main thread only.
#pragma once

#include "platform/ui/image_library.h"
#include "platform/ui/text_input_view.h"

namespace platform::ui {

class TextField : public TextInputView {
public:
    TextField() : TextInputView(nullptr) {}
    explicit TextField(Keyboard& keyboard) : TextInputView(&keyboard) {}
    std::string_view kind() const override { return "TextField"; }

    // Space before the text (an empty left view), in points.
    double leftPadding() const { return leftPadding_; }
    void setLeftPadding(double points);
    void setBackgroundImage(ImageLibrary& images, std::string name);

    // The return key; its answer is the delegate's own business.
    std::function<bool(TextField&)> shouldReturn;

    void drawContent(DrawContext& context) const override;
    void describe(nlohmann::json& out) const override;

protected:
    bool insertsLineBreaks() const override { return false; }
    const char* changeNotification() const override;
    void returnKey() override;

private:
    double leftPadding_ = 0;
    std::string backgroundName_;
    std::shared_ptr<const Image> background_;
};

}  // namespace platform::ui
