// The host alert queue: script alerts shown one at a time, each with one "Cancel" button in the
// user's language; the next waits until the one on screen is dismissed. Main thread only.
#pragma once

#include "platform/ui/alert_presenter.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace larch {

class HostAlertQueue {
public:
    // Messages waiting beyond this many are dropped: a script can ask faster than a user answers.
    static constexpr size_t kMaxPending = 100;

    // localize answers the button title for a key.
    HostAlertQueue(platform::AlertPresenter& presenter, std::function<std::string(std::string_view)> localize);
    ~HostAlertQueue();
    HostAlertQueue(const HostAlertQueue&) = delete;
    HostAlertQueue& operator=(const HostAlertQueue&) = delete;

    // Queues the message; shown at once when it is the only one.
    void showAlert(std::string_view message);
    // The alert on screen goes without its handler and every waiting message is dropped.
    void closeAlerts();

    size_t pendingCount() const { return pending_.size(); }
    platform::AlertPresenter::AlertId currentAlert() const { return current_; }

private:
    void showNext();

    platform::AlertPresenter& presenter_;
    std::function<std::string(std::string_view)> localize_;
    std::deque<std::string> pending_;
    platform::AlertPresenter::AlertId current_ = 0;
    // Button handlers run later on the loop; they hold this weakly, so a queue that has gone
    // (or closed its alerts) is left alone.
    std::shared_ptr<HostAlertQueue*> self_;
};

}  // namespace larch
