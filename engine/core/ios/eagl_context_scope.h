// Keeps the engine's GL context apart from whatever context the host has current: the player
// enters the scope at the start of every engine call and leaves it at the end.
#pragma once

#include "platform/gles/gles.h"

namespace larch {

class EAGLContextScope {
public:
    // The host's current binding is remembered; the engine has none yet.
    EAGLContextScope();
    EAGLContextScope(const EAGLContextScope&) = delete;
    EAGLContextScope& operator=(const EAGLContextScope&) = delete;

    // Remembers what the host has current and makes the engine's binding current when it differs.
    // Entries nest: only the outermost enter and exit switch, so an engine call made from inside
    // another (a reload's stop and start) still gives the host its own context back at the end.
    void enterNativeContext();
    // Remembers what the engine made current and gives the host its binding back.
    void exitNativeContext();

    int depth() const { return depth_; }

private:
    platform::GLCurrentBinding otherContext_;
    platform::GLCurrentBinding myContext_;
    int depth_ = 0;
};

}  // namespace larch
