// Named notifications: observers register for a name and receive every post of it on the main
// thread, through the main RunLoop.
#pragma once

#include "platform/runloop/run_loop.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

struct Notification {
    std::string name;
    const void* object = nullptr;  // the sender, compared by address only
    nlohmann::json userInfo;
};

class NotificationCenter {
public:
    using Observer = std::function<void(const Notification&)>;
    using Token = std::uint64_t;

    explicit NotificationCenter(RunLoop& mainLoop);
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // Any thread. The token removes the observer; 0 is never a token (answered for no observer).
    Token addObserver(std::string_view name, Observer observer);
    // Any thread. From the main thread: the observer gets nothing after this returns, not even
    // posts already queued. False when the token names no observer.
    bool removeObserver(Token token);

    // Any thread. Queued on the main loop; delivered to the observers registered for the name
    // at delivery, in the order they were added. False when the loop refused the post.
    bool post(Notification notification);
    bool post(std::string_view name, const void* object = nullptr, nlohmann::json userInfo = {});

    // Expires when the centre is destroyed: an observer that may outlive it checks this before
    // removing itself.
    std::weak_ptr<const void> lifetime() const { return lifetime_; }

private:
    struct Registry;
    RunLoop& loop_;
    std::shared_ptr<Registry> registry_;
    std::shared_ptr<const int> lifetime_ = std::make_shared<const int>(0);
};

}  // namespace platform
