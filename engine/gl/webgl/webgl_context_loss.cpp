// The WebGL context's place in the engine's budget, and its loss when there are too many.
#include "engine/core/logger.h"
#include "engine/core/native_context.h"
#include "engine/core/timers.h"
#include "engine/gl/webgl/webgl_context.h"

#include <vector>

namespace larch {

void WebGLRenderingContextBase::enterBudget() {
    if (!budget_) budget_ = WebGLBudget::of(NativeContext::current());
    if (!budget_) return;
    if (WebGLRenderingContextBase* oldest = budget_->enter(*this)) {
        LARCH_LOGW("WebGL: more than %zu live contexts; the oldest is lost", WebGLBudget::kMaxContexts);
        oldest->loseContext();
    }
}

void WebGLRenderingContextBase::loseContext() {
    if (lost_) return;
    GLContext* previous = GLContext::current();
    const GLContext* own = glContext;
    if (budget_) budget_->leave(*this);
    drawingBufferStorage_.clear();
    lost_ = true;
    pendingError_ = kContextLostWebGL;
    // The objects it made stay alive as the page's handles, without GL objects or storage.
    releaseGLContext();
    if (previous && previous != own) previous->makeCurrent();
    // The listener is script: it may make, draw in and drop contexts, which lose others. It runs at
    // the next timer update, never inside the attachment or operation that lost this context.
    if (NativeContext* context = NativeContext::current(); context && lossListener_ && context->timers)
        context->timers->addTimer(lossListener_.get(), 0, false);
}

void WebGLRenderingContextBase::loseObjects() {
    // Losing one lets go of others (a program of its shaders): each is held until all are lost.
    const std::vector<WebGLObjectOrigin*> made(objects_->objects.begin(), objects_->objects.end());
    std::vector<PlainRef<ScriptObject>> held(made.size());
    for (size_t i = 0; i < made.size(); ++i) held[i].reset(dynamic_cast<ScriptObject*>(made[i]));
    for (WebGLObjectOrigin* object : made) object->loseGLObject();
}

}  // namespace larch
