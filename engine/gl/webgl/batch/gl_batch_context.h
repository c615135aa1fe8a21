// A context's entry in a GL batch's context table: the id command 4001 selects it by. The
// context it stands for owns it (as its batchContext) and destroys it when it goes.
#pragma once

#include "engine/gl/webgl/webgl_objects.h"

namespace larch {

class GLBatch;
class WebGLRenderingContextBase;

class GLBatchContext {
public:
    // Holds the batch; no id until the batch enters it in its table.
    GLBatchContext(GLBatch& owner, WebGLRenderingContextBase& context);
    // Leaves the batch's table, stops being its current entry, and lets go of the batch.
    ~GLBatchContext();
    GLBatchContext(const GLBatchContext&) = delete;
    GLBatchContext& operator=(const GLBatchContext&) = delete;

    int id() const { return id_; }
    GLBatch* owner() const { return owner_.get(); }
    // The WebGL context it stands for (never null for now: canvas 2D entries join later).
    WebGLRenderingContextBase* webglContext() const { return webglContext_; }

    // Attaches a GL context to the WebGL context when it has none and makes it current.
    void makeCurrent();

private:
    friend class GLBatch;

    WebGLRef<GLBatch> owner_;
    int id_ = -1;
    WebGLRenderingContextBase* webglContext_;
};

}  // namespace larch
