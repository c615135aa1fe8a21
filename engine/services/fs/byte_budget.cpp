// ByteBudget: the shared count behind one mutex.
#include "engine/services/fs/byte_budget.h"

namespace larch {

// Every share and its budget point to one counted state, and each change to the held total is made
// under that state's mutex together with the share's own byte count. Taking and growing raise both
// numbers, giving back and resetting lower them. Move assignment first returns the bytes this
// share already has, then takes over the other's and leaves it at zero, so no byte is returned
// twice.
ByteBudget::Hold& ByteBudget::Hold::operator=(Hold&& other) noexcept {
    if (this != &other) {
        reset();
        shared_ = std::move(other.shared_);
        bytes_ = other.bytes_;
        other.bytes_ = 0;
    }
    return *this;
}

void ByteBudget::Hold::reset() {
    if (shared_) {
        // The guard's scope ends before shared_.reset(), which may free the state and its mutex.
        std::lock_guard guard(shared_->mutex);
        shared_->held -= bytes_;
    }
    shared_.reset();
    bytes_ = 0;
}

bool ByteBudget::Hold::tryGrow(uint64_t more) {
    if (!shared_) return false;
    std::lock_guard guard(shared_->mutex);
    const bool alone = shared_->held == bytes_;
    // Subtracting from the limit avoids overflow in held + more. With limit 100 and 70 held, 30
    // more fits (70 > 70 is false) and 40 is refused (70 > 60).
    if (!alone && (more > shared_->limit || shared_->held > shared_->limit - more)) return false;
    shared_->held += more;
    bytes_ += more;
    return true;
}

void ByteBudget::Hold::giveBack() {
    if (!shared_) return;
    std::lock_guard guard(shared_->mutex);
    shared_->held -= bytes_;
    bytes_ = 0;
}

ByteBudget::ByteBudget(uint64_t limit) { shared_->limit = limit; }

std::optional<ByteBudget::Hold> ByteBudget::tryTake(uint64_t bytes) {
    std::lock_guard guard(shared_->mutex);
    if (shared_->held != 0 && (bytes > shared_->limit || shared_->held > shared_->limit - bytes)) return std::nullopt;
    shared_->held += bytes;
    return Hold(shared_, bytes);
}

// Shares already granted stay as they are; a lower limit affects later takes only.
void ByteBudget::setLimit(uint64_t limit) {
    std::lock_guard guard(shared_->mutex);
    shared_->limit = limit;
}

uint64_t ByteBudget::held() const {
    std::lock_guard guard(shared_->mutex);
    return shared_->held;
}

}  // namespace larch
