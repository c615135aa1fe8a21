// The process-wide registration steps.
#include "engine/core/script/script_registrations.h"

namespace larch::jsc {

ScriptRegistrations& scriptRegistrations() {
    static ScriptRegistrations steps;
    return steps;
}

}  // namespace larch::jsc
