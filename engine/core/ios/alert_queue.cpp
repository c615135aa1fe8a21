// The alert queue over the platform's alert presenter.
#include "engine/core/ios/alert_queue.h"

#include <utility>

namespace larch {

// Shows the messages of a queue one by one. The front message stays queued while its alert is up;
// the button's handler removes it and presents the next, and closing drops them all.
HostAlertQueue::HostAlertQueue(platform::AlertPresenter& presenter,
                               std::function<std::string(std::string_view)> localize)
    : presenter_(presenter), localize_(std::move(localize)), self_(std::make_shared<HostAlertQueue*>(this)) {}

HostAlertQueue::~HostAlertQueue() { closeAlerts(); }

void HostAlertQueue::showAlert(std::string_view message) {
    // The message on screen counts towards the limit.
    if (pending_.size() >= kMaxPending) return;
    pending_.emplace_back(message);
    // With more than one queued, an alert is already up and its handler will get to this one.
    if (pending_.size() == 1) showNext();
}

void HostAlertQueue::showNext() {
    if (pending_.empty()) return;
    platform::Alert alert;
    alert.message = pending_.front();
    const std::string title = localize_ ? localize_("Cancel") : std::string("Cancel");
    std::weak_ptr<HostAlertQueue*> weak = self_;
    alert.buttons.push_back({title, platform::AlertButtonStyle::Default, [weak] {
                                 const std::shared_ptr<HostAlertQueue*> self = weak.lock();
                                 if (!self) return;
                                 HostAlertQueue& queue = **self;
                                 if (!queue.pending_.empty()) queue.pending_.pop_front();
                                 // Cleared before showNext, which leaves it untouched when nothing
                                 // waits, so 0 means no alert is up.
                                 queue.current_ = 0;
                                 queue.showNext();
                             }});
    current_ = presenter_.present(std::move(alert));
}

void HostAlertQueue::closeAlerts() {
    // An id of 0 means nothing is shown, so there is nothing to dismiss.
    if (current_ == 0) return;
    presenter_.dismissWithoutAction(current_);
    pending_.clear();
    current_ = 0;
    // Handlers already posted by a dismissal must not act on the emptied queue.
    self_ = std::make_shared<HostAlertQueue*>(this);
}

}  // namespace larch
