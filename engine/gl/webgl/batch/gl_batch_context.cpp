// The batch context entry's life and its make-current step.
#include "engine/gl/webgl/batch/gl_batch_context.h"

#include "engine/gl/webgl/batch/canvas2d_batch_target.h"
#include "engine/gl/webgl/batch/gl_batch.h"
#include "engine/gl/webgl/webgl_context.h"

namespace larch {

const ScriptTypeTag Canvas2DBatchTarget::kTypeTag{"Canvas2DBatchTarget", &ScriptObject::kTypeTag};

GLBatchContext::GLBatchContext(GLBatch& owner, WebGLRenderingContextBase& context) : webglContext_(&context) {
    owner_.reset(&owner);
}

GLBatchContext::GLBatchContext(GLBatch& owner, Canvas2DBatchTarget& context) : context2d_(&context) {
    owner_.reset(&owner);
}

GLBatchContext::~GLBatchContext() {
    // The batch must never select an entry that is gone.
    if (owner_->currentContext_ == this) owner_->currentContext_ = nullptr;
    if (id_ != -1) owner_->contextTable_.remove(id_);
    owner_.reset();
}

void GLBatchContext::makeCurrent() {
    if (webglContext_) webglContext_->makeContextCurrent();
    if (context2d_) context2d_->makeCurrent();
}

}  // namespace larch
