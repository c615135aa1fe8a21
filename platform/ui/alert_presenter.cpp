// The alert record; handlers leave through the main loop so they never run under the lock.
#include "platform/ui/alert_presenter.h"

#include <algorithm>
#include <utility>

namespace platform {

AlertPresenter::AlertPresenter(RunLoop& mainLoop) : loop_(mainLoop) {}

AlertPresenter::AlertId AlertPresenter::present(Alert alert) {
    std::lock_guard<std::mutex> guard(lock_);
    AlertId id = nextId_++;
    records_.push_back(Record{id, std::move(alert)});
    return id;
}

std::vector<AlertPresenter::Shown> AlertPresenter::shown() const {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<Shown> result;
    result.reserve(records_.size());
    for (const Record& record : records_) {
        Shown item{record.id, record.alert.title, record.alert.message, {}, {}};
        for (const AlertButton& button : record.alert.buttons) {
            item.buttonTitles.push_back(button.title);
            item.buttonStyles.push_back(button.style);
        }
        result.push_back(std::move(item));
    }
    return result;
}

std::size_t AlertPresenter::count() const {
    std::lock_guard<std::mutex> guard(lock_);
    return records_.size();
}

bool AlertPresenter::dismiss(AlertId id, std::size_t buttonIndex) {
    std::function<void()> handler;
    {
        std::lock_guard<std::mutex> guard(lock_);
        auto it = std::find_if(records_.begin(), records_.end(), [id](const Record& r) { return r.id == id; });
        if (it == records_.end() || buttonIndex >= it->alert.buttons.size()) return false;
        handler = std::move(it->alert.buttons[buttonIndex].handler);
        records_.erase(it);
    }
    if (handler) loop_.post(std::move(handler));
    return true;
}

bool AlertPresenter::dismissWithoutAction(AlertId id) {
    Alert removed;  // its handlers are destroyed outside the lock
    std::lock_guard<std::mutex> guard(lock_);
    auto it = std::find_if(records_.begin(), records_.end(), [id](const Record& r) { return r.id == id; });
    if (it == records_.end()) return false;
    removed = std::move(it->alert);
    records_.erase(it);
    return true;
}

}  // namespace platform
