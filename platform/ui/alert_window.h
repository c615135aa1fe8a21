// The presenter's alerts drawn as windows of alert level: a dimmed screen with a panel holding the
// title, the message, the text fields and the buttons. A tapped button hands the fields' texts and
// its index to the presenter. Main thread only.
#pragma once

#include "platform/text/text.h"
#include "platform/ui/alert_presenter.h"
#include "platform/ui/window.h"

#include <functional>
#include <map>
#include <memory>

namespace platform::ui {

class Keyboard;

// The window of one alert, screen-sized at alert level; a tap on button i calls `tapped(i)`. The
// window has the id "alert", the fields "alert.field.<i>" and the buttons "alert.button.<i>".
std::shared_ptr<Window> makeAlertWindow(const AlertPresenter::Shown& alert, const Rect& screen, FontLibrary& fonts,
                                        Keyboard* keyboard, std::function<void(size_t)> tapped);

class AlertWindows {
public:
    // The keyboard (may be null) lets the fields take input; it outlives this object.
    AlertWindows(AlertPresenter& presenter, WindowStack& windows, FontLibrary& fonts, Keyboard* keyboard)
        : presenter_(presenter), windows_(windows), fonts_(fonts), keyboard_(keyboard) {}
    ~AlertWindows();
    AlertWindows(const AlertWindows&) = delete;
    AlertWindows& operator=(const AlertWindows&) = delete;

    // Adds a window for each alert shown since and takes away the windows of alerts gone; the
    // host calls it after presenting (or once a frame).
    void refresh();
    // The window of an alert, or null.
    Window* windowOf(AlertPresenter::AlertId id) const;

private:
    void tapped(AlertPresenter::AlertId id, size_t button);

    AlertPresenter& presenter_;
    WindowStack& windows_;
    FontLibrary& fonts_;
    Keyboard* keyboard_;
    std::map<AlertPresenter::AlertId, std::shared_ptr<Window>> shown_;
};

}  // namespace platform::ui
