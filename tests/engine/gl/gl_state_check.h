// The GL state record checked against what GL itself reports, for tests that drive GL through
// the wrappers and want to know the record stayed true.
#pragma once

#include "engine/gl/gl_state.h"

#include <string>
#include <vector>

namespace larch::gltest {

struct SyncCheck {
    // The unit whose binding should hold the recorded texture; -1 when no bind was recorded.
    int textureUnit = -1;
    // After a switch, attributes the record has disabled are left as GL had them.
    bool enabledAttribsOnly = false;
};

// Every difference between the record and what GL reports, one line each.
std::vector<std::string> syncDifferences(const GLState& s, const SyncCheck& check);

}  // namespace larch::gltest
