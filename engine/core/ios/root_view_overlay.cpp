// The root view's models mapped to toolkit views, set only where they differ.
#include "engine/core/ios/root_view_overlay.h"

#include "engine/core/ios/root_view.h"
#include "engine/core/text_utils.h"
#include "engine/services/textinput/editable_view.h"
#include "engine/services/textinput/input_edits.h"
#include "engine/services/textinput/keyboard_bar.h"
#include "platform/ui/text_layout.h"

#include <algorithm>

namespace larch {
namespace {

namespace ui = platform::ui;

// The system font's family, as the models are measured in.
constexpr const char* kSystemFont = "PingFang SC";


// Compares before it sets, as setBackground, setHidden and setLabel do, so that a sync over an
// unchanged model calls no setter.
void setFrame(ui::View& view, const ui::Rect& frame) {
    if (!(view.frame() == frame)) view.setFrame(frame);
}

void setBackground(ui::View& view, const ui::Color& color) {
    if (!(view.backgroundColor() == color)) view.setBackgroundColor(color);
}

void setHidden(ui::View& view, bool hidden) {
    if (view.hidden() != hidden) view.setHidden(hidden);
}

// Fields not set here keep their defaults, so equal arguments give equal styles and setLabel sees
// no change.
ui::TextStyle labelStyle(float fontSize, const ui::Color& color) {
    ui::TextStyle style;
    style.fontName = kSystemFont;
    style.fontSize = fontSize;
    style.color = color;
    return style;
}

void setLabel(ui::Label& label, std::string_view text, const ui::TextStyle& style, int lines) {
    if (label.text() != text) label.setText(std::string(text));
    if (!(label.style() == style)) label.setStyle(style);
    if (label.numberOfLines() != lines) label.setNumberOfLines(lines);
}

// An edit's text as it shows: secure entry as bullets.
std::string shownText(const EditableView& edit) {
    if (!edit.secureTextEntry) return utf16ToUtf8(edit.text());
    std::string bullets;
    for (size_t i = 0; i < edit.text().size(); ++i) bullets += "\u2022";
    return bullets;
}

// Shared by editTextLines and syncEditText, so that lines are counted in the same font and size as
// they are drawn.
ui::TextStyle editStyle(float fontSize, const ui::Color& color, TextAlignment alignment = TextAlignment::Left) {
    ui::TextStyle style;
    style.fontName = kSystemFont;
    style.fontSize = fontSize;
    style.color = color;
    style.alignment = alignment == TextAlignment::Center  ? ui::TextAlignment::Center
                      : alignment == TextAlignment::Right ? ui::TextAlignment::Right
                                                          : ui::TextAlignment::Left;
    return style;
}

}  // namespace

// Colour and alignment are left at their defaults; the count is taken from the plain text, even
// for an edit that shows bullets.
int editTextLines(platform::FontLibrary& fonts, std::u16string_view text, float fontSize, float width) {
    return ui::lineCount(fonts, utf16ToUtf8(text), editStyle(fontSize, {}), width);
}

// Made on first use and framed as the edit (inside `parent`). A text view's label is as tall as
// the frame and the lines scrolled above it, so the end being typed shows at the bottom; a text
// field's line wider than the frame is as wide as its label and scrolled to its end, as a field
// keeps its caret in view.
void RootViewOverlay::syncEditText(ui::View& parent, EditText& text, const EditableView& edit, const ui::Rect& frame,
                                   bool shown) {
    // The scroll view and its label are made together, so one check covers both. They join the
    // parent only here, so an EditText must be passed with the same parent every time.
    if (!text.scroll) {
        text.scroll = std::make_shared<ui::ScrollView>();
        // The box's own view takes the touches.
        text.scroll->setUserInteractionEnabled(false);
        text.scroll->setShowsVerticalScrollIndicator(false);
        text.scroll->setShowsHorizontalScrollIndicator(false);
        text.label = std::make_shared<ui::Label>();
        text.scroll->addSubview(text.label);
        parent.addSubview(text.scroll);
    }
    ui::ScrollView& scroll = *text.scroll;
    // A hidden edit is still brought up to date below, so it is right as soon as it shows.
    setHidden(scroll, !shown);
    setFrame(scroll, frame);
    // Secure entry is measured as its bullets, not as the text behind them, so the scroll to the
    // end fits what is drawn.
    const std::string drawn = shownText(edit);
    const ui::TextStyle style = editStyle(edit.fontSize, edit.textColor, edit.alignment);
    // The content is taller than the frame by just the offset, which makes the offset the furthest
    // scroll down: a frame 40 high with an offset of 25 gives content 65 high, of which 25 to 65
    // shows. A negative offset counts as 0.
    ui::Point offset{0, std::max(0.0f, edit.contentOffsetY)};
    ui::Size content{frame.size.width, frame.size.height + offset.y};
    if (!edit.multiline() && fonts_) {
        const double width = ui::measureText(*fonts_, drawn, style, {}).width;
        if (width > frame.size.width) {
            content.width = width;
            offset.x = width - frame.size.width;
        }
    }
    if (!(scroll.contentSize() == content)) scroll.setContentSize(content);
    if (!(scroll.contentOffset() == offset)) scroll.setContentOffset(offset);
    // A label centres its lines; a text view lays them from its top, so its label is only as tall
    // as they are.
    if (const auto* view = dynamic_cast<const MultiLineEdit*>(&edit)) {
        // The label starts at the text's left edge and takes the rest of the content's width: with
        // content 300 wide and a left edge of 5 it is 295 wide. An edge beyond the content gives
        // 0, not a negative width.
        const double left = view->textLeft();
        setFrame(*text.label, {left, view->textTop(), std::max(0.0, content.width - left), edit.contentHeight()});
    } else {
        // A single line takes the whole content height, so the label's own centring puts it midway
        // down the field.
        setFrame(*text.label, {0, 0, content.width, content.height});
    }
    setLabel(*text.label, drawn, style, 0);
}

RootViewOverlay::RootViewOverlay(LarchRTRootView& rootView, platform::FontLibrary* fonts, VideoControls::Localize localize)
    : root_(rootView),
      fonts_(fonts),
      window_(std::make_shared<ui::Window>()),
      container_(std::make_shared<ui::View>()),
      videoControls_(fonts, std::move(localize)) {
    window_->setTouchesPassThrough(true);
    container_->setTouchesPassThrough(true);
    window_->setAccessibilityId("larch.rootView");
    container_->setAccessibilityId("larch.containerView");
    // The container is the window's first subview and must stay so: syncInputViews counts the
    // places of the keyboard bars from 1.
    window_->addSubview(container_);
    // Hidden until a sync finds something to show.
    window_->setHidden(true);
}

// Copies the models into the views in one pass, and the order matters. Labels go before input
// views, because the boxes are placed after the labels by their count. Video controls go last,
// because they show or hide whatever the earlier steps put into the window. The window itself
// shows only while there is a video, label, input view or console button.
void RootViewOverlay::sync() {
    setFrame(*window_, root_.frame());
    setFrame(*container_, root_.containerView().frame);
    syncLabels();
    syncInputViews();
    syncConsoleButton();
    const bool video = syncVideoControls();
    setHidden(*window_, !video && labels_.empty() && inputs_.empty() && !consoleButton_);
}

// Sets the hidden flag of every other direct child of the window, and clears it again once the
// video is gone. A child that must be hidden for another reason therefore can't rely on its own
// flag; the keyboard bar hides its parts, not itself.
bool RootViewOverlay::syncVideoControls() {
    const std::shared_ptr<ui::View>& cover = videoControls_.view();
    const bool shown = videoControls_.sync(window_->bounds());
    // Views made since the last sync may lie above the cover, so it is added again unless it is
    // already last. The container is always in the window, so back() has an element to return.
    if (shown && window_->subviews().back() != cover) window_->addSubview(cover);
    // Presented full screen, the video hides what it covers.
    for (const std::shared_ptr<ui::View>& view : window_->subviews())
        if (view != cover) setHidden(*view, shown);
    return shown;
}

// Views are kept per model, with the model's address as the key. Entries whose model has left the
// container go first, by comparing addresses alone, since such a model may no longer exist.
void RootViewOverlay::syncLabels() {
    const auto& models = root_.containerView().labels();
    for (auto it = labels_.begin(); it != labels_.end();) {
        const bool kept = std::any_of(models.begin(), models.end(),
                                      [&](const std::shared_ptr<LabelModel>& model) { return model.get() == it->first; });
        if (kept) {
            ++it;
        } else {
            it->second.view->removeFromSuperview();
            it = labels_.erase(it);
        }
    }
    for (size_t i = 0; i < models.size(); ++i) {
        const LabelModel& model = *models[i];
        // A model seen for the first time gets an empty entry here, which syncLabel fills before
        // the view is placed.
        LabelViews& views = labels_[&model];
        syncLabel(model, views);
        // Bottom to top as the container lists them.
        const auto& subviews = container_->subviews();
        // Label i belongs at place i. If the container holds A, B and the models are now X, A, B,
        // then X goes in at 0 and A and B already match. A view that syncLabel has just replaced
        // is put back at its place in the same way.
        if (i >= subviews.size() || subviews[i] != views.view) container_->insertSubview(views.view, i);
    }
}

void RootViewOverlay::syncLabel(const LabelModel& model, LabelViews& views) {
    const bool multicolored = !model.runs.empty();
    // A label of one colour is a ui::Label, one with runs is a plain view holding a label per run,
    // so a change between the two needs a new view. The cast to ui::Label further down relies on
    // this flag matching the view's real type.
    if (!views.view || views.multicolored != multicolored) {
        if (views.view) views.view->removeFromSuperview();
        if (multicolored) {
            views.view = std::make_shared<ui::View>();
            views.view->setUserInteractionEnabled(false);
        } else {
            views.view = std::make_shared<ui::Label>();
        }
        views.multicolored = multicolored;
        // The new view has no run labels yet, so the runs remembered for the old one must go too.
        views.runs.clear();
    }
    setFrame(*views.view, model.frame);
    setBackground(*views.view, model.backgroundColor);
    if (multicolored) {
        syncRuns(model, views);
        return;
    }
    setLabel(static_cast<ui::Label&>(*views.view), model.text, labelStyle(model.fontSize, model.textColor),
             model.numberOfLines);
}

// One label per run, each as tall as its text within the label's width, stacked from the top.
void RootViewOverlay::syncRuns(const LabelModel& model, LabelViews& views) {
    if (views.runs == model.runs && views.view->subviews().size() == model.runs.size()) return;
    while (!views.view->subviews().empty()) {
        // Holds the view while it is taken out of the list that owned it.
        const std::shared_ptr<ui::View> last = views.view->subviews().back();
        last->removeFromSuperview();
    }
    double y = 0;
    for (const ColoredTextRun& run : model.runs) {
        auto label = std::make_shared<ui::Label>();
        std::string_view text = run.text;
        // Each run starts its own label, so the line break that ends it would only add an empty
        // line to the height. Just one is dropped: a run ending in two keeps the first.
        if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
        setLabel(*label, text, labelStyle(model.fontSize, run.color), model.numberOfLines);
        const ui::Size size = fonts_ ? label->sizeThatFits(*fonts_, model.frame.size.width) : ui::Size{};
        // Runs of heights 20 and 35 lie at y 0 and 20, and the next one at 55. Without fonts every
        // height is 0.
        label->setFrame({0, y, model.frame.size.width, size.height});
        y += size.height;
        views.view->addSubview(std::move(label));
    }
    views.runs = model.runs;
}

// Drops and places views as syncLabels does, but over two parents, and it needs labels_ to be up
// to date.
void RootViewOverlay::syncInputViews() {
    const auto& models = root_.inputViews();
    for (auto it = inputs_.begin(); it != inputs_.end();) {
        const bool kept = std::any_of(models.begin(), models.end(),
                                      [&](const std::shared_ptr<InputView>& model) { return model.get() == it->first; });
        if (kept) {
            ++it;
        } else {
            it->second.view->removeFromSuperview();
            it = inputs_.erase(it);
        }
    }
    // Boxes lie in the game's container, above its labels, so that they go up with it over the
    // keyboard; the keyboard bar lies above the container. Both bottom to top as the root view
    // lists them.
    size_t boxes = 0, bars = 0;
    for (size_t i = 0; i < models.size(); ++i) {
        InputViews& views = inputs_[models[i].get()];
        syncInputView(models[i], views);
        const bool box = dynamic_cast<const KeyboardBar*>(models[i].get()) == nullptr;
        ui::View& parent = box ? *container_ : *window_;
        // Boxes follow the labels in the container, bars follow the container in the window. With
        // three labels and the models box, bar, box, the places are 3 in the container, 1 in the
        // window and 4 in the container. A bar put in at its place pushes the console button up,
        // so the button stays above it.
        const size_t at = box ? labels_.size() + boxes++ : 1 + bars++;
        const auto& subviews = parent.subviews();
        if (at >= subviews.size() || subviews[at] != views.view) parent.insertSubview(views.view, at);
    }
}

void RootViewOverlay::syncInputView(const std::shared_ptr<InputView>& shared, InputViews& views) {
    InputView& model = *shared;
    auto* bar = dynamic_cast<KeyboardBar*>(&model);
    auto* edit = dynamic_cast<EditableView*>(&model);
    // Laid out first, since the frames of the bar's parts are read below.
    if (bar) bar->layoutIfNeeded();
    // Touches hold the model weakly: it may go before the next sync takes its views away.
    const std::weak_ptr<InputView> weak = shared;
    if (!views.view) {
        views.view = std::make_shared<ui::View>();
        views.view->setAccessibilityId(bar ? "larch.keyboardBar" : "larch.inputBox");
        // A tap on a box gives it the keyboard; the game does not see it.
        if (edit) {
            // Only the end of a touch counts, and a box that already has the keyboard is left
            // alone. The locked pointer keeps the model alive through the call.
            views.view->touchHandler = [weak](ui::View&, ui::TouchPhase phase, ui::Point) {
                auto held = std::dynamic_pointer_cast<EditableView>(weak.lock());
                if (held && phase == ui::TouchPhase::Ended && !held->isFirstResponder()) held->becomeFirstResponder();
            };
        }
    }
    ui::View& view = *views.view;
    setFrame(view, model.frame);
    setBackground(view, model.backgroundColor);
    if (edit) {
        // The text lies inside the box's view, so its frame starts at 0, 0 and not at the box's
        // own origin.
        syncEditText(view, views.text, *edit, {0, 0, model.frame.size.width, model.frame.size.height}, true);
        return;
    }
    if (!bar) return;
    if (!(view.borderColor() == bar->borderColor())) view.setBorderColor(bar->borderColor());
    if (view.borderWidth() != bar->borderWidth()) view.setBorderWidth(bar->borderWidth());
    // The bar's field and text view each keep their own scroll view and label, both updated every
    // time; the shown flags decide which is seen.
    syncEditText(view, views.text, bar->textField(), bar->textField().frame, bar->fieldShown());
    syncEditText(view, views.viewText, bar->textView(), bar->textView().frame, bar->textViewShown());
    // Made after both texts, so the button lies above them. The line is a child of the button: it
    // hides with it, and its frame is measured from the button's corner.
    if (!views.send) {
        views.send = std::make_shared<ui::Button>();
        views.send->setAccessibilityId("larch.keyboardBar.sendButton");
        views.send->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
            if (auto held = std::dynamic_pointer_cast<KeyboardBar>(weak.lock())) held->pressSendButton();
        });
        view.addSubview(views.send);
        views.line = std::make_shared<ui::View>();
        views.line->setUserInteractionEnabled(false);
        views.send->addSubview(views.line);
    }
    const BarButton& button = bar->sendButton();
    ui::Button& send = *views.send;
    setHidden(send, !bar->buttonShown());
    setFrame(send, button.frame);
    setBackground(send, button.backgroundColor);
    if (send.currentTitle() != button.title) send.setTitle(button.title);
    if (!(send.currentTitleColor() == button.titleColor)) send.setTitleColor(button.titleColor);
    // Name and size are set by one call, so a difference in either sets both.
    if (send.titleStyle().fontName != kSystemFont || send.titleStyle().fontSize != button.titleFontSize)
        send.setFont(kSystemFont, button.titleFontSize);
    setFrame(*views.line, bar->lineFrame());
    setBackground(*views.line, bar->lineColor());
}

void RootViewOverlay::syncConsoleButton() {
    const std::optional<ConsoleButton>& model = root_.jsConsoleButton();
    // With the model gone the view goes too, and a later model gets a new button with new
    // handlers.
    if (!model) {
        if (consoleButton_) consoleButton_->removeFromSuperview();
        consoleButton_.reset();
        return;
    }
    if (!consoleButton_) {
        consoleButton_ = std::make_shared<ui::Button>();
        consoleButton_->setAccessibilityId("larch.jsConsoleButton");
        // A drag moves the button and is no tap; a tap shows or hides the console.
        consoleButton_->touchHandler = [this](ui::View& view, ui::TouchPhase phase, ui::Point p) {
            // Taken out of the button's own coordinates, because the button moves under the finger
            // and a point measured from it would shift with every step.
            const ui::Point screen = view.convertPoint(p, nullptr);
            if (phase == ui::TouchPhase::Began) {
                dragFrom_ = screen;
                dragged_ = false;
            } else if (phase == ui::TouchPhase::Moved && dragFrom_) {
                // A move to the same point is no drag, so a finger held still can still tap.
                if (screen == *dragFrom_) return;
                // Passes on only the step since the last point: from (100, 200) to (104, 197) it
                // is (4, -3). This moves the model; the view follows at the next sync.
                root_.jsConsoleAction(static_cast<float>(screen.x - dragFrom_->x),
                                      static_cast<float>(screen.y - dragFrom_->y));
                dragFrom_ = screen;
                dragged_ = true;
            }
        };
        // The drag flag is cleared only when the next touch begins, so it still holds when the
        // finger lifts and keeps a drag from toggling the console. Both handlers use this overlay
        // directly, so the button must get no touches once the overlay is gone.
        consoleButton_->addTarget(ui::ControlEvent::TouchUpInside, [this](ui::Control&) {
            if (!dragged_) root_.onJsConsoleButton();
        });
        window_->addSubview(consoleButton_);
    }
    ui::Button& button = *consoleButton_;
    setFrame(button, model->frame);
    setBackground(button, model->backgroundColor);
    if (!(button.borderColor() == model->borderColor)) button.setBorderColor(model->borderColor);
    if (button.borderWidth() != model->borderWidth) button.setBorderWidth(model->borderWidth);
    if (button.cornerRadius() != model->cornerRadius) button.setCornerRadius(model->cornerRadius);
    if (button.currentTitle() != model->title) button.setTitle(model->title);
    if (button.titleStyle().fontName != kSystemFont || button.titleStyle().fontSize != model->fontSize)
        button.setFont(kSystemFont, model->fontSize);
}

}  // namespace larch
