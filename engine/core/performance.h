// A millisecond clock for scripts since begin(): the steady clock, or the clock it is given.
#pragma once

#include <cstdint>
#include <functional>

namespace larch {

class Performance {
public:
    // Nanoseconds on a steady clock.
    using Clock = std::function<int64_t()>;

    Performance();
    explicit Performance(Clock clock);

    void clear();
    void begin();
    // Milliseconds since begin(); 0 before it.
    double now() const;
    bool started() const { return started_; }

private:
    int64_t read() const;

    Clock clock_;
    int64_t start_ = 0;
    bool started_ = false;
};

}  // namespace larch
