// What the WebGL call-log interposers note beyond the call log itself.
#pragma once

#include "platform/gles/gles.h"

#include <string>
#include <vector>

namespace larch::webgltest {

// The GL call log with the WebGL tests' entry points recorded as well; other tests' logs keep
// the base set only.
void startCallLog();
std::vector<std::string> stopCallLog();

// The GL context that was current when glDeleteFramebuffers was last called.
platform::GLCurrentBinding lastFramebufferDeleteBinding();

}  // namespace larch::webgltest
