// The status HUD (a short message, optionally with an icon, in a window above everything, callable
// from any thread and gone after a while on the loop's clock) and the loading HUD shown over one
// view until hidden.
#pragma once

#include "platform/runloop/timer.h"
#include "platform/text/text.h"
#include "platform/ui/image_library.h"
#include "platform/ui/window.h"

#include <memory>
#include <string>

namespace platform::ui {

// Above alerts: the HUD stays readable over every pop-up.
inline constexpr double kWindowLevelHud = kWindowLevelAlert + 1000;

class StatusHud {
public:
    static constexpr double kDefaultSeconds = 1.5;
    // The longest a message stays, whatever the caller asks.
    static constexpr double kMaxSeconds = 60;
    static constexpr size_t kMaxTextBytes = 4096;

    StatusHud(RunLoop& mainLoop, WindowStack& windows, FontLibrary& fonts, ImageLibrary& images);
    // Main thread. Takes the HUD's window away; messages still queued are dropped.
    ~StatusHud();
    StatusHud(const StatusHud&) = delete;
    StatusHud& operator=(const StatusHud&) = delete;

    // Any thread. On the main loop's next turn the message replaces whatever the HUD shows and
    // stays `seconds` (0 or less: the default); the error style adds a cross mark, an icon name
    // shows that art above the text.
    void showError(std::string text, double seconds = kDefaultSeconds);
    void showMessage(std::string text, std::string iconName = {}, double seconds = kDefaultSeconds);
    // Any thread; hides on the main loop's next turn.
    void dismiss();

    // Main thread.
    bool isShowing() const;
    std::string text() const;
    // The HUD's window (a message box centred in it); it takes no touches.
    std::shared_ptr<Window> window() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// A view over its host that swallows touches and shows a spinner (and a text) in a dark box.
class LoadingHud : public View {
public:
    std::string_view kind() const override { return "LoadingHud"; }

    // Adds a loading HUD filling `host` on top of its subviews; `loop` turns the spinner.
    static std::shared_ptr<LoadingHud> show(View& host, RunLoop* loop, std::string text = {});
    // Removes the front-most loading HUD of `host`; false when it had none.
    static bool hide(View& host);
    // The front-most loading HUD of `host`, or null.
    static LoadingHud* find(View& host);
};

}  // namespace platform::ui
