// A count of bytes held by work in flight, shared by every holder; a take that would pass the
// limit is refused rather than waited for, so no thread ever blocks on it.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace larch {

class ByteBudget {
    struct Shared {
        std::mutex mutex;
        uint64_t limit = 0;
        uint64_t held = 0;
    };

public:
    // A share of the budget, given back when destroyed; safe to outlive the budget.
    class Hold {
    public:
        Hold() = default;
        ~Hold() { reset(); }
        Hold(Hold&& other) noexcept : shared_(std::move(other.shared_)), bytes_(other.bytes_) { other.bytes_ = 0; }
        Hold& operator=(Hold&& other) noexcept;
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

        void reset();
        uint64_t bytes() const { return bytes_; }
        // Takes `more` bytes into this share under the rule of tryTake, counting this share as
        // what is held alone; false, and nothing taken, when they do not fit.
        bool tryGrow(uint64_t more);
        // Gives back every byte of the share and keeps it, so that it can grow again.
        void giveBack();

    private:
        friend class ByteBudget;
        Hold(std::shared_ptr<Shared> shared, uint64_t bytes) : shared_(std::move(shared)), bytes_(bytes) {}
        std::shared_ptr<Shared> shared_;
        uint64_t bytes_ = 0;
    };

    explicit ByteBudget(uint64_t limit);

    // Granted when the bytes fit beside those held, or when nothing is held (one piece of work
    // larger than the limit still runs alone); none otherwise.
    std::optional<Hold> tryTake(uint64_t bytes);
    // A share of no bytes, to grow with tryGrow; always granted, even while one piece of work
    // alone holds more than the limit.
    Hold share() { return Hold(shared_, 0); }
    void setLimit(uint64_t limit);
    uint64_t held() const;

private:
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

}  // namespace larch
