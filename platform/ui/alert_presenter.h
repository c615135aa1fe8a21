// Alerts shown to the user: recorded in order and dismissed by a button, whose handler then runs
// on the main thread with the button's index and the texts of the alert's fields (alert_window.h
// draws them).
#pragma once

#include "platform/runloop/run_loop.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

enum class AlertButtonStyle { Default, Cancel, Destructive };

struct AlertButton {
    std::string title;
    AlertButtonStyle style = AlertButtonStyle::Default;
    std::function<void()> handler;  // may be empty
};

struct AlertTextField {
    std::string placeholder;
    std::string text;
    bool secure = false;
};

// What the user did: the button's index (in the order of `buttons`) and each field's text.
struct AlertAnswer {
    std::size_t buttonIndex = 0;
    std::vector<std::string> fieldTexts;
};

struct Alert {
    std::string title;
    std::string message;
    std::vector<AlertButton> buttons;
    std::vector<AlertTextField> textFields;
    // Runs after the tapped button's own handler (may be empty).
    std::function<void(const AlertAnswer&)> onButton;
};

class AlertPresenter {
public:
    using AlertId = std::uint64_t;

    // What is on screen of one alert, for a test or a host to read.
    struct Shown {
        AlertId id = 0;
        std::string title;
        std::string message;
        std::vector<std::string> buttonTitles;
        std::vector<AlertButtonStyle> buttonStyles;
        std::vector<AlertTextField> textFields;
    };

    explicit AlertPresenter(RunLoop& mainLoop);
    AlertPresenter(const AlertPresenter&) = delete;
    AlertPresenter& operator=(const AlertPresenter&) = delete;

    // Any thread. Answers the new alert's id (never 0).
    AlertId present(Alert alert);

    // Any thread. Alerts on screen, oldest first.
    std::vector<Shown> shown() const;
    std::size_t count() const;

    // Any thread. As if the button were tapped: the alert goes away and the button's handler is
    // posted to the main loop. False, and nothing changes, for an unknown alert or button index.
    bool dismiss(AlertId id, std::size_t buttonIndex);
    // Any thread. What the user typed into a field; false for an unknown alert or field.
    bool setFieldText(AlertId id, std::size_t field, std::string text);
    // Any thread. Takes the alert away without running any handler.
    bool dismissWithoutAction(AlertId id);

    // Any thread. Runs on the main loop after alerts came or went (once for changes that come
    // together before it runs), so what draws them can follow; empty stops it.
    void setOnChange(std::function<void()> onChange);

private:
    struct ChangeHook;
    void changed();

    struct Record {
        AlertId id;
        Alert alert;
    };

    RunLoop& loop_;
    mutable std::mutex lock_;
    std::vector<Record> records_;
    AlertId nextId_ = 1;
    // Shared with the posted calls, which find it gone once the presenter is.
    std::shared_ptr<ChangeHook> hook_;
};

}  // namespace platform
