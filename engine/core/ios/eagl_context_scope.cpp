// The engine's context scope over the thread's current GL binding.
#include "engine/core/ios/eagl_context_scope.h"

namespace larch {

EAGLContextScope::EAGLContextScope() : otherContext_(platform::GLCurrentBinding::capture()) {}

void EAGLContextScope::enterNativeContext() {
    if (depth_++ > 0) return;
    otherContext_ = platform::GLCurrentBinding::capture();
    if (!(otherContext_ == myContext_)) myContext_.makeCurrent();
}

void EAGLContextScope::exitNativeContext() {
    if (depth_ == 0) return;
    if (--depth_ > 0) return;
    myContext_ = platform::GLCurrentBinding::capture();
    otherContext_.makeCurrent();
}

}  // namespace larch
