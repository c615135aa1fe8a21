// The alert record; handlers leave through the main loop so they never run under the lock.
#include "platform/ui/alert_presenter.h"

#include <algorithm>
#include <utility>

namespace platform {

// Keeps the open alerts in a list under one lock and announces each arrival and removal through a
// hook that has a lock of its own. The two locks are never held together: a method edits the list,
// releases it, then calls changed(), which posts to the main loop. The posted call holds the hook
// only weakly, so it does nothing once the presenter is gone.
struct AlertPresenter::ChangeHook {
    std::mutex lock;
    std::function<void()> onChange;
    bool posted = false;
};

AlertPresenter::AlertPresenter(RunLoop& mainLoop) : loop_(mainLoop), hook_(std::make_shared<ChangeHook>()) {}

void AlertPresenter::setOnChange(std::function<void()> onChange) {
    std::lock_guard<std::mutex> guard(hook_->lock);
    hook_->onChange = std::move(onChange);
}

void AlertPresenter::changed() {
    {
        std::lock_guard<std::mutex> guard(hook_->lock);
        if (!hook_->onChange || hook_->posted) return;
        // Three alerts presented before the loop gets to run make one call, since the second and
        // third find this set.
        hook_->posted = true;
    }
    loop_.post([weak = std::weak_ptr<ChangeHook>(hook_)] {
        const std::shared_ptr<ChangeHook> hook = weak.lock();
        if (!hook) return;
        std::function<void()> onChange;
        {
            std::lock_guard<std::mutex> guard(hook->lock);
            // Cleared before the callback runs, so a change made during it posts another call.
            hook->posted = false;
            // Read when the call runs, so a callback replaced in the meantime is the one used. The
            // copy lets it run unlocked and call setOnChange itself.
            onChange = hook->onChange;
        }
        if (onChange) onChange();
    });
}

AlertPresenter::AlertId AlertPresenter::present(Alert alert) {
    AlertId id = 0;
    {
        std::lock_guard<std::mutex> guard(lock_);
        id = nextId_++;
        records_.push_back(Record{id, std::move(alert)});
    }
    changed();
    return id;
}

std::vector<AlertPresenter::Shown> AlertPresenter::shown() const {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<Shown> result;
    result.reserve(records_.size());
    for (const Record& record : records_) {
        // The two empty lists are the button titles and styles, filled together below so that one
        // index fits both.
        Shown item{record.id, record.alert.title, record.alert.message, {}, {}, record.alert.textFields};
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

bool AlertPresenter::setFieldText(AlertId id, std::size_t field, std::string text) {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = std::find_if(records_.begin(), records_.end(), [id](const Record& r) { return r.id == id; });
    if (it == records_.end() || field >= it->alert.textFields.size()) return false;
    it->alert.textFields[field].text = std::move(text);
    return true;
}

bool AlertPresenter::dismiss(AlertId id, std::size_t buttonIndex) {
    std::function<void()> handler;
    std::function<void(const AlertAnswer&)> onButton;
    AlertAnswer answer{buttonIndex, {}};
    {
        std::lock_guard<std::mutex> guard(lock_);
        auto it = std::find_if(records_.begin(), records_.end(), [id](const Record& r) { return r.id == id; });
        if (it == records_.end() || buttonIndex >= it->alert.buttons.size()) return false;
        // The callbacks are moved out and the field texts copied before the record is erased; the
        // answer carries what setFieldText stored last.
        handler = std::move(it->alert.buttons[buttonIndex].handler);
        onButton = std::move(it->alert.onButton);
        for (const AlertTextField& field : it->alert.textFields) answer.fieldTexts.push_back(field.text);
        records_.erase(it);
    }
    // Posted ahead of onButton, which is declared to run after the button's own handler.
    if (handler) loop_.post(std::move(handler));
    if (onButton) loop_.post([onButton = std::move(onButton), answer = std::move(answer)] { onButton(answer); });
    changed();
    return true;
}

bool AlertPresenter::dismissWithoutAction(AlertId id) {
    Alert removed;  // its handlers are destroyed outside the lock
    {
        std::lock_guard<std::mutex> guard(lock_);
        auto it = std::find_if(records_.begin(), records_.end(), [id](const Record& r) { return r.id == id; });
        if (it == records_.end()) return false;
        removed = std::move(it->alert);
        records_.erase(it);
    }
    changed();
    return true;
}

}  // namespace platform
