// Observers are looked up when a post is delivered, not when it is made, so a removal always wins.
// The queued delivery holds the registry weakly: a centre destroyed first leaves it nothing to do.
#include "platform/foundation/notification_center.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {

struct NotificationCenter::Registry {
    struct Entry {
        std::string name;
        std::shared_ptr<Observer> observer;
    };
    std::mutex lock;
    std::map<Token, Entry> entries;  // token order is the order of adding
    Token nextToken = 1;

    void deliver(const Notification& notification) {
        std::vector<std::pair<Token, std::shared_ptr<Observer>>> targets;
        {
            std::lock_guard<std::mutex> guard(lock);
            for (const auto& [token, entry] : entries)
                if (entry.name == notification.name) targets.emplace_back(token, entry.observer);
        }
        for (const auto& [token, observer] : targets) {
            // An earlier observer of this post may have removed a later one.
            {
                std::lock_guard<std::mutex> guard(lock);
                if (!entries.count(token)) continue;
            }
            (*observer)(notification);
        }
    }
};

NotificationCenter::NotificationCenter(RunLoop& mainLoop)
    : loop_(mainLoop), registry_(std::make_shared<Registry>()) {}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter::Token NotificationCenter::addObserver(std::string_view name, Observer observer) {
    if (!observer) return 0;
    std::lock_guard<std::mutex> guard(registry_->lock);
    Token token = registry_->nextToken++;
    registry_->entries.emplace(
        token, Registry::Entry{std::string(name), std::make_shared<Observer>(std::move(observer))});
    return token;
}

bool NotificationCenter::removeObserver(Token token) {
    std::lock_guard<std::mutex> guard(registry_->lock);
    return registry_->entries.erase(token) > 0;
}

bool NotificationCenter::post(Notification notification) {
    std::weak_ptr<Registry> weak = registry_;
    return loop_.post([weak, notification = std::move(notification)] {
        if (auto registry = weak.lock()) registry->deliver(notification);
    });
}

bool NotificationCenter::post(std::string_view name, const void* object, nlohmann::json userInfo) {
    return post(Notification{std::string(name), object, std::move(userInfo)});
}

}  // namespace platform
