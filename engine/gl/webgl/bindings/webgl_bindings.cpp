// The WebGL registration step and its installation.
#include "engine/gl/webgl/bindings/webgl_bindings.h"

#include "engine/core/script/script_args.h"
#include "engine/core/script/script_registrations.h"

namespace larch {

// Calls WrapperPrivate::forget before any class is registered, then puts the WebGL classes on
// target group by group. installWebGLBindings only stores this function in the engine's
// registrations, so installing registers nothing by itself.
void jsc::registerWebGLClasses(JSContextRef ctx, JSObjectRef target) {
    jsc::WrapperPrivate::forget();
    webglbinding::registerWebGLObjectClasses(ctx, target);
    webglbinding::registerWebGLExtensionClasses(ctx, target);
    webglbinding::registerWebGLContextClass(ctx, target);
    webglbinding::registerGLBatchClasses(ctx, target);
}

void installWebGLBindings() { jsc::scriptRegistrations().webGLClasses = &jsc::registerWebGLClasses; }

}  // namespace larch
