// The GL batch (script class GLBatch): a game's numbered WebGL object slots and context entries,
// the executor that replays a buffer of recorded commands against them, and the synchronous
// calls whose answers the script needs at once. Main thread only.
#pragma once

#include "engine/core/object_id_table.h"
#include "engine/core/script/script_object.h"
#include "engine/gl/gl_state.h"
#include "engine/gl/webgl/batch/batch_object.h"
#include "engine/gl/webgl/batch/gl_batch_context.h"
#include "engine/gl/webgl/webgl_context.h"

#include <GLES2/gl2.h>
#include <JavaScriptCore/JavaScript.h>

#include <bitset>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace larch {

class WebGLRenderingContextBase;

class GLBatch : public ScriptObject {
public:
    static const ScriptTypeTag kTypeTag;
    static inline JSClassRef scriptClass = nullptr;

    // The most slots one nativeCreateBatchObj call makes: the count comes from a script.
    static constexpr int kMaxObjectsPerCall = 4096;

    GLBatch();
    ~GLBatch() override;

    // `count` new empty slots (at most kMaxObjectsPerCall; none for a count below 1), in creation
    // order, each carrying its creation reference. A slot the table cannot take is not made.
    std::vector<NativeRef<BatchObject>> nativeCreateBatchObj(int64_t count);
    // A new entry for the context, which keeps it as its batchContext (destroying the one it had);
    // its id, or 0 when the object is not a context of the kind given.
    int getContextBatchId(ScriptObject* context, bool isWebGL);

    // Replays the first `count` words of the buffer (count clamped to the buffer); a command
    // whose id, operands or string do not fit stops the buffer.
    void flushCmd(std::span<const uint32_t> words, int64_t count);

    // The synchronous calls. bindBuffer names its context entry; the others act on the WebGL
    // context of the current entry, and answer as for no object when there is none. An object of
    // another kind counts as none.
    void bindBuffer(int contextId, GLenum target, BatchObject* buffer);
    bool getActiveAttrib(BatchObject* program, GLuint index, GLActiveInfo& info);
    bool getActiveUniform(BatchObject* program, GLuint index, GLActiveInfo& info);
    GLint getAttribLocation(BatchObject* program, std::string_view name);
    // The location the context gives (null for none); the stream names it by its id.
    NativeRef<WebGLUniformLocation> getUniformLocation(BatchObject* program, std::string_view name);
    WebGLUniformValue getUniform(BatchObject* program, WebGLUniformLocation* location);
    ScriptValue getAttachedShaders(BatchObject* program);
    std::optional<std::string> getShaderSource(BatchObject* shader);
    std::string getProgramInfoLog(BatchObject* program);
    ScriptValue getProgramParameter(BatchObject* program, GLenum pname);
    std::string getShaderInfoLog(BatchObject* shader);
    ScriptValue getShaderParameter(BatchObject* shader, GLenum pname);
    void shaderSource(BatchObject* shader, std::string_view source);
    bool isBuffer(BatchObject* object);
    bool isFramebuffer(BatchObject* object);
    bool isProgram(BatchObject* object);
    bool isRenderbuffer(BatchObject* object);
    bool isShader(BatchObject* object);
    bool isTexture(BatchObject* object);

    // The slot holding a record, so that an answer naming an engine object can be given as the
    // game's own handle; null for an object no slot holds.
    BatchObject* slotOf(ScriptObject* record) const;
    // The slot holding a WebGL buffer, framebuffer, program, renderbuffer, shader or texture,
    // entered in a new slot when none holds it (the GL state may name a record whose slot went with
    // the game's handle); null for anything else or a full table.
    NativeRef<BatchObject> slotFor(ScriptObject* record);

    GLBatchContext* currentContext() const { return currentContext_; }
    // The live slot or entry of an id; null for 0, an id past the table or a freed one.
    BatchObject* batchObject(int32_t id) const { return objectTable_.get<BatchObject>(id); }
    GLBatchContext* contextEntry(int32_t id) const { return contextTable_.get<GLBatchContext>(id); }
    size_t liveObjects() const { return objectTable_.live(); }
    size_t liveContexts() const { return contextTable_.live(); }

private:
    friend class BatchObject;
    friend class GLBatchContext;
    friend class GLBatchExecutor;

    // The WebGL context of the current entry, or null.
    WebGLRenderingContextBase* currentWebGL() const;
    // Logs, once per id and batch, that a canvas 2D command was stepped over.
    void report2DCommand(uint32_t id);

    GLBatchContext* currentContext_ = nullptr;
    ObjectIdTable objectTable_;
    ObjectIdTable contextTable_;
    std::unordered_map<const ScriptObject*, BatchObject*> slotsByRecord_;
    std::bitset<43> reported2D_;
};

}  // namespace larch
