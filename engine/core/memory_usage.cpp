// Low-memory state from memory warnings and the resident size.
#include "engine/core/memory_usage.h"

#include "engine/core/logger.h"
#include "platform/foundation/app_notifications.h"
#include "platform/foundation/memory_info.h"
#include "platform/foundation/notification_center.h"

#include <utility>

namespace larch {
namespace {

// A warning only sets a flag, and the next lowMemory() call consumes it and moves the state. The
// total is read once, in init, while the used size is probed only when the state is low and no
// warning is pending.
constexpr double kMemoryBytesPerMiB = 1024.0 * 1024.0;

}  // namespace

MemoryUsageInfo::MemoryUsageInfo() : MemoryUsageInfo(getTotalMemorySize, usedMemory) {}

MemoryUsageInfo::MemoryUsageInfo(Probe totalMemory, Probe usedMemory)
    : totalProbe_(std::move(totalMemory)), usedProbe_(std::move(usedMemory)) {}

MemoryUsageInfo::~MemoryUsageInfo() { stopObserving(); }

void MemoryUsageInfo::stopObserving() {
    // Token and centre are cleared together afterwards, so a second call does nothing.
    if (center_ && observerToken_) center_->removeObserver(observerToken_);
    center_ = nullptr;
    observerToken_ = 0;
}

void MemoryUsageInfo::init(platform::NotificationCenter* center) {
    didReceiveMemoryWarning_ = false;
    lowMemory_ = false;
    totalMemory_ = totalProbe_ ? totalProbe_() : 0;
    // A repeated init drops the earlier registration first; otherwise each warning would call the
    // handler twice.
    stopObserving();
    if (center) {
        center_ = center;
        // The callback captures this, so the registration must end before the object does; the
        // destructor sees to that.
        observerToken_ =
            center->addObserver(platform::kDidReceiveMemoryWarningNotification,
                                [this](const platform::Notification&) { handleMemoryWarning(); });
    }
}

bool MemoryUsageInfo::lowMemory() {
    if (!lowMemory_) {
        if (didReceiveMemoryWarning_) {
            lowMemory_ = true;
            didReceiveMemoryWarning_ = false;
            LARCH_LOGW("_lowMemory = true;");
        }
    } else if (didReceiveMemoryWarning_) {
        // A warning while already low confirms the state; left pending it would keep the state low
        // for good.
        didReceiveMemoryWarning_ = false;
    } else if ((usedProbe_ ? usedProbe_() : 0) < 0.4 * totalMemory_) {
        // With a total of 4096 MiB the limit is 1638.4: 1600 in use clears the state, 1700 keeps
        // it. If the total is 0, as before init, no size is below the limit and the state stays
        // low.
        lowMemory_ = false;
        LARCH_LOGW("_lowMemory = false;");
    }
    return lowMemory_;
}

double MemoryUsageInfo::getTotalMemorySize() {
    return static_cast<double>(platform::physicalMemoryBytes()) / kMemoryBytesPerMiB;
}

double MemoryUsageInfo::usedMemory() {
    return static_cast<double>(platform::residentMemoryBytes()) / kMemoryBytesPerMiB;
}

}  // namespace larch
