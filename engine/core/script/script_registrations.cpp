// The process-wide registration steps.
#include "engine/core/script/script_registrations.h"

namespace larch::jsc {

// Keeps one table of start-up steps, made on first use, and runs its audio step before its video
// step, skipping whichever is null.
ScriptRegistrations& scriptRegistrations() {
    static ScriptRegistrations steps;
    return steps;
}

void registerMediaClasses(JSContextRef ctx, JSObjectRef target) {
    const ScriptRegistrations& steps = scriptRegistrations();
    if (steps.nativeAudioClass) steps.nativeAudioClass(ctx, target);
    if (steps.nativeVideoClass) steps.nativeVideoClass(ctx, target);
}

}  // namespace larch::jsc
