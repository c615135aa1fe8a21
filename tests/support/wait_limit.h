// How long a test waits for something that must happen before it calls it a fault.
#pragma once

#include <chrono>

namespace larch::testing {

// Long enough that only a fault reaches it on a machine whose cores are all busy with other work:
// there a wait that takes a second on a quiet machine has been seen to take more than thirty.
inline constexpr std::chrono::milliseconds kPumpTimeout{std::chrono::minutes(3)};

}  // namespace larch::testing
