// The start-up self-check of the fast number path of the argument layer.
#include "engine/core/script/script_args.h"

namespace larch::jsc {

void ScriptNumbers::detect(JSContextRef ctx) {
    if (fast_) return;
    const uint64_t zero = bitsOf(JSValueMakeNumber(ctx, 0));
    numberTag_ = zero >> 32;
    doubleOffset_ = zero ^ (zero << 1);
    undefined_ = bitsOf(JSValueMakeUndefined(ctx));
    true_ = bitsOf(JSValueMakeBoolean(ctx, true));
    false_ = bitsOf(JSValueMakeBoolean(ctx, false));
    // The fast forms must read and make exactly what the interface does, or they stay off.
    fast_ = numberTag_ != 0 && undefined_ < 16 && true_ < 16 && false_ < 16 && bitsOf(JSValueMakeNull(ctx)) < 16;
    for (const double sample : {0.0, -7.0, 1.5, 2147483647.0, -2147483648.0, 4294967296.0, -0.0, 1e300}) {
        if (!fast_) break;
        const JSValueRef made = JSValueMakeNumber(ctx, sample);
        fast_ = std::bit_cast<uint64_t>(toDouble(ctx, made)) ==
                    std::bit_cast<uint64_t>(JSValueToNumber(ctx, made, nullptr)) &&
                bitsOf(number(ctx, sample)) == bitsOf(made);
    }
    fast_ = fast_ && JSValueIsUndefined(ctx, undefined(ctx)) && JSValueToBoolean(ctx, boolean(ctx, true)) &&
            JSValueIsBoolean(ctx, boolean(ctx, false)) && !JSValueToBoolean(ctx, boolean(ctx, false));
}

}  // namespace larch::jsc
