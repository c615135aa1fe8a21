// The root view drawn with the toolkit: one window over the screen holding the container's
// labels (the FPS board), the text input's boxes and keyboard bar, and the "JSConsole" button,
// mapped from the root view's models, and the controls of a video presented over them all. The
// game area stays clear, and touches that land on nothing but clear space pass to the game.
// Main thread only.
#pragma once

#include "engine/core/ios/video_controls.h"
#include "engine/core/ios/view_model.h"
#include "engine/services/textinput/input_view.h"
#include "platform/text/text.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/window.h"

#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace larch {

class EditableView;
class LarchRTRootView;

// The lines of an edit's text as the overlay draws it: the system font at the size, wrapped at the
// width.
int editTextLines(platform::FontLibrary& fonts, std::u16string_view text, float fontSize, float width);

class RootViewOverlay {
public:
    // The window starts hidden and empty; `fonts` sizes the log lines, the video's buttons and
    // the long lines of text fields; `localize` titles the video's buttons.
    RootViewOverlay(LarchRTRootView& rootView, platform::FontLibrary* fonts, VideoControls::Localize localize = {});

    const std::shared_ptr<platform::ui::Window>& window() const { return window_; }
    // Brings the views in step with the models, setting only what differs, so that unchanged
    // models leave the overlay's picture as it is. The window hides while it shows nothing.
    void sync();

private:
    struct LabelViews {
        std::shared_ptr<platform::ui::View> view;
        // For a label of coloured runs: one toolkit label per run, stacked.
        std::vector<ColoredTextRun> runs;
        bool multicolored = false;
    };

    void syncLabels();
    void syncLabel(const LabelModel& model, LabelViews& views);
    void syncRuns(const LabelModel& model, LabelViews& views);
    void syncConsoleButton();
    void syncInputViews();
    // A presented video covers the rest of the window. Answers whether it shows.
    bool syncVideoControls();

    // An edit's text: a label in a scroll view, scrolled as the edit is.
    struct EditText {
        std::shared_ptr<platform::ui::ScrollView> scroll;
        std::shared_ptr<platform::ui::Label> label;
    };
    // An input view's toolkit views: its box, its text (of the bar's field) and, for the keyboard
    // bar, the text of its text view and its confirm button with the divider.
    struct InputViews {
        std::shared_ptr<platform::ui::View> view;
        EditText text;
        EditText viewText;
        std::shared_ptr<platform::ui::Button> send;
        std::shared_ptr<platform::ui::View> line;
    };
    void syncInputView(const std::shared_ptr<InputView>& model, InputViews& views);
    void syncEditText(platform::ui::View& parent, EditText& text, const EditableView& edit,
                      const platform::ui::Rect& frame, bool shown);

    LarchRTRootView& root_;
    platform::FontLibrary* fonts_;
    std::shared_ptr<platform::ui::Window> window_;
    std::shared_ptr<platform::ui::View> container_;
    std::map<const LabelModel*, LabelViews> labels_;
    std::map<const InputView*, InputViews> inputs_;
    std::shared_ptr<platform::ui::Button> consoleButton_;
    VideoControls videoControls_;
    // The drag of the console button: the last point in screen coordinates, and whether it moved.
    std::optional<platform::ui::Point> dragFrom_;
    bool dragged_ = false;
};

}  // namespace larch
