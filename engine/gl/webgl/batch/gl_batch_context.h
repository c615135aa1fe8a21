// A context's entry in a GL batch's context table: the id command 4001 selects it by. The
// context it stands for owns it (as its batchContext) and destroys it when it goes.
#pragma once

#include "engine/gl/webgl/webgl_objects.h"

namespace larch {

class Canvas2DBatchTarget;
class GLBatch;
class WebGLRenderingContextBase;

class GLBatchContext {
public:
    // Holds the batch; no id until the batch enters it in its table.
    GLBatchContext(GLBatch& owner, WebGLRenderingContextBase& context);
    GLBatchContext(GLBatch& owner, Canvas2DBatchTarget& context);
    // Leaves the batch's table, stops being its current entry, and lets go of the batch.
    ~GLBatchContext();
    GLBatchContext(const GLBatchContext&) = delete;
    GLBatchContext& operator=(const GLBatchContext&) = delete;

    int id() const { return id_; }
    GLBatch* owner() const { return owner_.get(); }
    // The context it stands for: exactly one of the two is set.
    WebGLRenderingContextBase* webglContext() const { return webglContext_; }
    Canvas2DBatchTarget* context2d() const { return context2d_; }

    // Attaches a GL context to the context when it has none and makes it current.
    void makeCurrent();

private:
    friend class GLBatch;

    WebGLRef<GLBatch> owner_;
    int id_ = -1;
    WebGLRenderingContextBase* webglContext_ = nullptr;
    Canvas2DBatchTarget* context2d_ = nullptr;
};

}  // namespace larch
