// The batch's tables: slots and context entries made for scripts, and the synchronous calls that
// read the records in the slots.
#include "engine/gl/webgl/batch/gl_batch.h"

#include "engine/core/logger.h"
#include "engine/gl/webgl/batch/canvas2d_batch_target.h"
#include "engine/gl/webgl/batch/gl_batch_commands.h"
#include "engine/gl/webgl/webgl_context.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace larch {

// Hands scripts integer ids for WebGL objects and contexts, and answers the calls that cannot wait
// for a flush. An object or entry is first put in its ObjectIdTable and only then learns its id; 0
// from a table means that it took nothing. The shared state is currentContext_, the entry last
// selected by the stream: the synchronous calls other than bindBuffer go to its WebGL context, so
// their answers depend on that selection, and none of them flushes recorded commands first. Each
// call turns its slot into a record of the expected class before the context sees it.
const ScriptTypeTag GLBatch::kTypeTag{"GLBatch", &ScriptObject::kTypeTag};

GLBatch::GLBatch() : ScriptObject(kTypeTag) {}

// Every slot and entry holds the batch, so both tables are empty by now.
GLBatch::~GLBatch() = default;

std::vector<NativeRef<BatchObject>> GLBatch::nativeCreateBatchObj(int64_t count) {
    std::vector<NativeRef<BatchObject>> made;
    if (count < 1) return made;
    // Clamped before the reserve below, so a huge script number cannot ask for a huge allocation:
    // 5000 becomes 4096.
    if (count > kMaxObjectsPerCall) {
        LARCH_LOGW("glbatch: %lld batch objects asked for at once, %d made", static_cast<long long>(count),
                   kMaxObjectsPerCall);
        count = kMaxObjectsPerCall;
    }
    made.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        NativeRef<BatchObject> object = makeScriptObject<BatchObject>(*this);
        const int id = objectTable_.add(object.get());
        // The table took nothing, so this object is dropped and the caller gets the slots made so
        // far. The result may be shorter than count, even empty.
        if (id == 0) break;
        object->id_ = id;
        made.push_back(std::move(object));
    }
    return made;
}

int GLBatch::getContextBatchId(ScriptObject* context, bool isWebGL) {
    if (!context) return 0;
    if (!isWebGL) {
        Canvas2DBatchTarget* canvas = context->as<Canvas2DBatchTarget>();
        if (!canvas) return 0;
        // The entry starts with id_ at -1. If the table refuses it, its destructor sees -1 and
        // removes nothing, and the context keeps the entry it already had.
        auto entry = std::make_unique<GLBatchContext>(*this, *canvas);
        const int id = contextTable_.add(entry.get());
        if (id == 0) return 0;
        entry->id_ = id;
        // The new entry is in the table before the old one goes, so the two never share an id. If
        // the old entry was this batch's current one, its destructor clears currentContext_, and
        // the next flush must begin with a selection.
        canvas->setBatchContext(std::move(entry));
        return id;
    }
    WebGLRenderingContextBase* webgl = context->as<WebGLRenderingContextBase>();
    if (!webgl) return 0;
    auto entry = std::make_unique<GLBatchContext>(*this, *webgl);
    const int id = contextTable_.add(entry.get());
    if (id == 0) return 0;
    entry->id_ = id;
    // Same order as for a canvas: id first, then the handover. The local id is returned because
    // entry is empty after the move.
    webgl->batchContext = std::move(entry);
    return id;
}

BatchObject* GLBatch::slotOf(ScriptObject* record) const {
    // A null record takes the end iterator, so it shares the not-found path. The lookup compares
    // addresses only and never reads the record.
    const auto found = record ? slotsByRecord_.find(record) : slotsByRecord_.end();
    return found == slotsByRecord_.end() ? nullptr : found->second;
}

namespace {

// The slot kind of a record of one of the WebGL object classes a slot holds.
template <class T>
bool holdAs(BatchObject& slot, ScriptObject& record) {
    T* typed = record.as<T>();
    // The slot is touched only when the class fits, so slotFor can try one class after another on
    // the same empty slot.
    if (typed) slot.hold(typed);
    return typed != nullptr;
}

}  // namespace

NativeRef<BatchObject> GLBatch::slotFor(ScriptObject* record) {
    if (!record) return {};
    if (BatchObject* held = slotOf(record)) {
        // The added reference is the one that adopt hands to the caller, so the returned handle
        // has its own share of a slot that others may hold too.
        held->addPlainRef();
        return NativeRef<BatchObject>::adopt(held);
    }
    std::vector<NativeRef<BatchObject>> made = nativeCreateBatchObj(1);
    if (made.empty()) return {};
    BatchObject& slot = *made.front().get();
    // The chain stops at the first class that fits. When none does, the early return destroys made
    // and with it the reference to the unused slot.
    if (!holdAs<WebGLBuffer>(slot, *record) && !holdAs<WebGLFramebuffer>(slot, *record) &&
        !holdAs<WebGLProgram>(slot, *record) && !holdAs<WebGLRenderbuffer>(slot, *record) &&
        !holdAs<WebGLShader>(slot, *record) && !holdAs<WebGLTexture>(slot, *record))
        return {};
    // The element lives inside the vector, so without the explicit move it would be copied rather
    // than handed over.
    return std::move(made.front());
}

WebGLRenderingContextBase* GLBatch::currentWebGL() const {
    // Also null while a canvas 2D entry is current, so the calls below then give their fallback
    // answers.
    return currentContext_ ? currentContext_->webglContext() : nullptr;
}

void GLBatch::report2DCommand(uint32_t id) {
    // The subtraction is unsigned: 3001 gives bit 0 and 3042 gives bit 41, while an id below 3001
    // wraps to a huge number and fails the size test below.
    const size_t bit = id - glbatch::kFirst2D;
    if (bit >= reported2D_.size() || reported2D_.test(bit)) return;
    reported2D_.set(bit);
    LARCH_LOGW("glbatch: canvas 2D command %u is not available yet, skipped", id);
}

// Synchronous calls

void GLBatch::bindBuffer(int contextId, GLenum target, BatchObject* buffer) {
    GLBatchContext* entry = contextEntry(contextId);
    if (!entry) {
        LARCH_LOGE("get context failed: context lost");
        return;
    }
    // An object of another kind is no buffer, and binds nothing rather than unbinding.
    WebGLBuffer* record = buffer ? buffer->recordAs<WebGLBuffer>() : nullptr;
    // A null buffer passes this test with a null record and unbinds the target.
    if (buffer && !record) {
        LARCH_LOGE("glbatch: webgl object is lost");
        return;
    }
    // The current entry stays: the stream's next command makes its own context current again.
    if (entry != currentContext_) entry->makeCurrent();
    // A canvas 2D entry has no WebGL context, so nothing is bound for it.
    if (WebGLRenderingContextBase* gl = entry->webglContext()) gl->bindBuffer(target, record);
}

namespace {

// The context operation with the object's record when it is of T's kind (else none); the
// fallback when the batch has no WebGL context to ask.
template <class T, class R, class... A, class... P>
R glbatchAsk(WebGLRenderingContextBase* gl, R fallback, R (WebGLRenderingContextBase::*operation)(T*, A...),
             BatchObject* object, P&&... args) {
    // R is deduced from both the fallback and the operation, so callers must pass a fallback of
    // exactly the operation's return type, hence GLint{-1} and the spelled-out optional.
    if (!gl) return fallback;
    return (gl->*operation)(object ? object->recordAs<T>() : nullptr, std::forward<P>(args)...);
}

using WebGLBase = WebGLRenderingContextBase;

}  // namespace

bool GLBatch::getActiveAttrib(BatchObject* program, GLuint index, GLActiveInfo& info) {
    // Without a WebGL context, info is left untouched, so it may be read only after true.
    return glbatchAsk(currentWebGL(), false, &WebGLBase::getActiveAttrib, program, index, info);
}

bool GLBatch::getActiveUniform(BatchObject* program, GLuint index, GLActiveInfo& info) {
    return glbatchAsk(currentWebGL(), false, &WebGLBase::getActiveUniform, program, index, info);
}

GLint GLBatch::getAttribLocation(BatchObject* program, std::string_view name) {
    // -1 is also what GL answers for a name that is no active attribute.
    return glbatchAsk(currentWebGL(), GLint{-1}, &WebGLBase::getAttribLocation, program, name);
}

NativeRef<WebGLUniformLocation> GLBatch::getUniformLocation(BatchObject* program, std::string_view name) {
    WebGLBase* gl = currentWebGL();
    if (!gl) return {};
    // An object of another kind reaches the context as null, just as a missing one does.
    return gl->getUniformLocation(program ? program->recordAs<WebGLProgram>() : nullptr, name);
}

WebGLUniformValue GLBatch::getUniform(BatchObject* program, WebGLUniformLocation* location) {
    WebGLBase* gl = currentWebGL();
    if (!gl) return {};
    return gl->getUniform(program ? program->recordAs<WebGLProgram>() : nullptr, location);
}

ScriptValue GLBatch::getAttachedShaders(BatchObject* program) {
    return glbatchAsk(currentWebGL(), ScriptValue::fromObject(nullptr), &WebGLBase::getAttachedShaders, program);
}

std::optional<std::string> GLBatch::getShaderSource(BatchObject* shader) {
    return glbatchAsk(currentWebGL(), std::optional<std::string>(), &WebGLBase::getShaderSource, shader);
}

std::string GLBatch::getProgramInfoLog(BatchObject* program) {
    return glbatchAsk(currentWebGL(), std::string(), &WebGLBase::getProgramInfoLog, program);
}

ScriptValue GLBatch::getProgramParameter(BatchObject* program, GLenum pname) {
    return glbatchAsk(currentWebGL(), ScriptValue::fromObject(nullptr), &WebGLBase::getProgramParameter, program, pname);
}

std::string GLBatch::getShaderInfoLog(BatchObject* shader) {
    return glbatchAsk(currentWebGL(), std::string(), &WebGLBase::getShaderInfoLog, shader);
}

ScriptValue GLBatch::getShaderParameter(BatchObject* shader, GLenum pname) {
    return glbatchAsk(currentWebGL(), ScriptValue::fromObject(nullptr), &WebGLBase::getShaderParameter, shader, pname);
}

void GLBatch::shaderSource(BatchObject* shader, std::string_view source) {
    // Takes effect at once, not in stream order; without a WebGL context the source is dropped
    // silently.
    if (WebGLBase* gl = currentWebGL()) gl->shaderSource(shader ? shader->recordAs<WebGLShader>() : nullptr, source);
}

// In this group, a slot holding another kind is asked about as null, not as the object it holds.
bool GLBatch::isBuffer(BatchObject* object) { return glbatchAsk(currentWebGL(), false, &WebGLBase::isBuffer, object); }
bool GLBatch::isFramebuffer(BatchObject* object) {
    return glbatchAsk(currentWebGL(), false, &WebGLBase::isFramebuffer, object);
}
bool GLBatch::isProgram(BatchObject* object) { return glbatchAsk(currentWebGL(), false, &WebGLBase::isProgram, object); }
bool GLBatch::isRenderbuffer(BatchObject* object) {
    return glbatchAsk(currentWebGL(), false, &WebGLBase::isRenderbuffer, object);
}
bool GLBatch::isShader(BatchObject* object) { return glbatchAsk(currentWebGL(), false, &WebGLBase::isShader, object); }
bool GLBatch::isTexture(BatchObject* object) { return glbatchAsk(currentWebGL(), false, &WebGLBase::isTexture, object); }

}  // namespace larch
