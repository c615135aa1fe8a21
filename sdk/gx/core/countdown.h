// Named countdowns in seconds for the props-mall SDK: a progress call each second and a finish call
// at the end, both on the main loop. The first tick comes on the loop's next turn, never inside
// the start; a cancel or restart silences the old callbacks at once.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class RunLoop;
}

namespace gx {

// The boot timers' keys, which the windows' sweeps leave running.
inline constexpr std::string_view kBootCountdownKeys[] = {"luck_time", "online_time_report", "shop_time", "bug_time"};

class Countdown {
public:
    using Progress = std::function<void(double remaining)>;
    using Finish = std::function<void(const std::string& key)>;

    // `loop` outlives the service. Main thread only.
    explicit Countdown(platform::RunLoop& loop);
    ~Countdown();
    Countdown(const Countdown&) = delete;
    Countdown& operator=(const Countdown&) = delete;

    // Starts or restarts the key: progress with time, time-1, ... while above 0, one per second from
    // the next loop turn; then finish once. Both callbacks must be given.
    void time(double seconds, Progress progress, Finish finish, const std::string& key);
    // Stops the key without calling either callback; an unknown key does nothing.
    void cancelTimer(const std::string& key);
    bool checkExistTimer(const std::string& key) const;
    // A snapshot of the running keys.
    std::vector<std::string> keys() const;

    // A window's sweep: every key beginning with the prefix but the four boot keys ("" sweeps all
    // other keys).
    void cancelWithPrefix(std::string_view prefix);
    // Logout: every key, the boot keys included.
    void cancelAll();

    // "hh:mm:ss" (hours not capped) and "mm:ss" (minutes not capped); a negative time gives zeros.
    static std::string createTimeStingWithTime(double seconds);
    static std::string createMMSS(double seconds);

private:
    struct Entry;
    void tick(const std::shared_ptr<Entry>& entry);

    platform::RunLoop& loop_;
    std::map<std::string, std::shared_ptr<Entry>> table_;
};

}  // namespace gx
