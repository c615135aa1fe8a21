// Alerts shown to the user: recorded in order (nothing is drawn yet) and dismissed by a button,
// whose handler then runs on the main thread.
#pragma once

#include "platform/runloop/run_loop.h"

#include <cstddef>
#include <cstdint>
#include <functional>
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

struct Alert {
    std::string title;
    std::string message;
    std::vector<AlertButton> buttons;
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
    // Any thread. Takes the alert away without running any handler.
    bool dismissWithoutAction(AlertId id);

private:
    struct Record {
        AlertId id;
        Alert alert;
    };

    RunLoop& loop_;
    mutable std::mutex lock_;
    std::vector<Record> records_;
    AlertId nextId_ = 1;
};

}  // namespace platform
