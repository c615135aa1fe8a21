// The executor of the GL batch stream: each command checked to fit in the buffer before it is
// read, its slot and image operands looked up in their tables, and the WebGL operation of the
// same name called on the selected context.
#include "engine/core/logger.h"
#include "engine/gl/image_system.h"
#include "engine/gl/webgl/batch/canvas2d_batch_target.h"
#include "engine/gl/webgl/batch/gl_batch.h"
#include "engine/gl/webgl/batch/gl_batch_commands.h"
#include "engine/gl/webgl/webgl_context.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>

namespace larch {

class GLBatchExecutor {
public:
    using WebGLBase = WebGLRenderingContextBase;

    explicit GLBatchExecutor(GLBatch& batch) : batch_(batch), images_(ImageSystem::current()) {
        gl_.reset(batch.currentWebGL());
        lastGL_.reset(gl_.get());
        if (GLBatchContext* entry = batch.currentContext()) canvas_.reset(entry->context2d());
    }

    void run(std::span<const uint32_t> words) {
        size_t cursor = 0;
        while (cursor < words.size()) {
            const std::span<const uint32_t> rest = words.subspan(cursor);
            const glbatch::CommandShape shape = glbatch::commandShape(rest);
            if (shape.status == glbatch::ShapeStatus::kUnknown) {
                LARCH_LOGD("glbatch unknown command: %u", rest[0]);
                return;
            }
            if (shape.status == glbatch::ShapeStatus::kTruncated) {
                LARCH_LOGE("glbatch: command %u does not fit in the buffer", rest[0]);
                return;
            }
            cursor += shape.words;
            if (!runCommand(rest.first(shape.words))) return;
        }
    }

private:
    // False when the rest of the buffer must not run.
    bool runCommand(std::span<const uint32_t> command) {
        const uint32_t id = command[0];
        if (id == glbatch::kSelectContext) return select(static_cast<int32_t>(command[1]));
        if (glbatch::isCanvas2DCommand(id)) {
            // With a WebGL context selected a 2D command has nothing to run on: it is stepped over.
            if (canvas_ && isCanvasCopy(id) && lastGL_) {
                // The canvas copies into the texture bound in the context made current last. A
                // direct call finds the WebGL context that asked for the copy still current; here
                // selecting the canvas made its own current, so the WebGL one is made current again.
                lastGL_->makeContextCurrent();
            }
            if (canvas_)
                runCanvas2D(*canvas_.get(), command);
            else if (gl_)
                batch_.report2DCommand(id);
            return true;
        }
        // A WebGL command with no WebGL context selected has nothing to run on.
        if (gl_) runWebGL(*gl_.get(), command);
        return true;
    }

    bool select(int32_t contextId) {
        GLBatchContext* entry = batch_.contextEntry(contextId);
        batch_.currentContext_ = entry;
        gl_.reset(entry ? entry->webglContext() : nullptr);
        canvas_.reset(entry ? entry->context2d() : nullptr);
        if (gl_) lastGL_.reset(gl_.get());
        if (!entry) {
            // A context gone before its commands ran: they are stepped over up to the next
            // selection, and the other contexts' commands still run.
            LARCH_LOGE("glbatch: gl context is lost");
            return true;
        }
        if (canvas_) entry->makeCurrent();
        return true;
    }

    // Operand readers; `op` points at the first operand word.
    static int32_t I(const uint32_t* op, int k) { return static_cast<int32_t>(op[k]); }
    static uint32_t U(const uint32_t* op, int k) { return op[k]; }
    static float F(const uint32_t* op, int k) { return std::bit_cast<float>(op[k]); }
    // A WebGL float operand: NaN is 0, as the script binding converts the same argument.
    static float WF(const uint32_t* op, int k) {
        const float value = F(op, k);
        return std::isnan(value) ? 0.0f : value;
    }
    // A bool true for any non-zero word, or for a non-zero lowest byte.
    static GLboolean B(const uint32_t* op, int k) { return op[k] != 0 ? GL_TRUE : GL_FALSE; }
    static GLboolean B8(const uint32_t* op, int k) { return (op[k] & 0xFF) != 0 ? GL_TRUE : GL_FALSE; }
    // Operand K of command Id as a slot id: the command table must say the operand is one.
    template <uint32_t Id, size_t K>
    static uint32_t S(const uint32_t* op) {
        static_assert(glbatch::operandKind(Id, K) == 'o', "the command table has no slot operand there");
        return op[K];
    }

    // N floats or ints from the operand words, as the value array of a vector operation.
    template <class T, size_t N>
    static std::array<T, N> values(const uint32_t* op) {
        std::array<T, N> out;
        std::memcpy(out.data(), op, sizeof out);
        return out;
    }

    // The record a command needs, or null after the log line saying why it is missing.
    template <class T>
    T* needRecord(uint32_t slot) {
        BatchObject* object = batch_.batchObject(static_cast<int32_t>(slot));
        if (!object) {
            LARCH_LOGE("glbatch: batch object is lost");
            return nullptr;
        }
        T* record = object->recordAs<T>();
        if (!record) LARCH_LOGE("glbatch: webgl object is lost");
        return record;
    }

    // A bind command's object: slot 0 is none; false (the command is skipped) when it is lost.
    template <class T>
    bool bindOperand(uint32_t slot, T*& record) {
        record = slot == 0 ? nullptr : needRecord<T>(slot);
        return slot == 0 || record;
    }

    template <uint32_t Id, class T>
    void bind(WebGLBase& gl, void (WebGLBase::*operation)(GLenum, T*), const uint32_t* op) {
        T* record = nullptr;
        if (bindOperand(S<Id, 1>(op), record)) (gl.*operation)(U(op, 0), record);
    }

    // A delete command: a lost slot is passed over silently, another kind deletes none.
    template <uint32_t Id, class T>
    void remove(WebGLBase& gl, void (WebGLBase::*operation)(T*), const uint32_t* op) {
        if (BatchObject* object = batch_.batchObject(static_cast<int32_t>(S<Id, 0>(op))))
            (gl.*operation)(object->recordAs<T>());
    }

    // A create command: the slot takes the new record.
    template <uint32_t Id, class T, class Make>
    void create(const uint32_t* op, Make&& make) {
        BatchObject* object = batch_.batchObject(static_cast<int32_t>(S<Id, 0>(op)));
        if (!object) {
            LARCH_LOGE("glbatch: batch object is lost");
            return;
        }
        NativeRef<T> record = make();
        object->hold(record.get());
    }

    template <uint32_t Id, class T>
    void withRecord(WebGLBase& gl, void (WebGLBase::*operation)(T*), const uint32_t* op) {
        if (T* record = needRecord<T>(S<Id, 0>(op))) (gl.*operation)(record);
    }

    const Image* image(uint32_t id) const { return images_ ? images_->findImage(id) : nullptr; }

    // `command` holds the id and all its operand words.
    void runWebGL(WebGLBase& gl, std::span<const uint32_t> command);
    void runCanvas2D(Canvas2DBatchTarget& canvas, std::span<const uint32_t> command);

    GLBatch& batch_;
    ImageSystem* images_;
    static bool isCanvasCopy(uint32_t id) { return id == 3009 || id == 3010; }

    // Held for the flush, so that nothing a command does can take it away mid-buffer.
    WebGLRef<WebGLBase> gl_;
    // The WebGL context selected last, kept while a canvas 2D context is selected.
    WebGLRef<WebGLBase> lastGL_;
    ObjectRef<Canvas2DBatchTarget> canvas_;
};

void GLBatchExecutor::runWebGL(WebGLBase& gl, std::span<const uint32_t> command) {
    const uint32_t id = command[0];
    const uint32_t* op = command.data() + 1;
    switch (id) {
        case 1: gl.activeTexture(U(op, 0)); break;
        case 2:
        case 30: {
            static_assert(glbatch::commandSpec(2)->operands == glbatch::commandSpec(30)->operands);
            WebGLProgram* program = needRecord<WebGLProgram>(S<2, 0>(op));
            WebGLShader* shader = program ? needRecord<WebGLShader>(S<2, 1>(op)) : nullptr;
            if (!shader) break;
            if (id == 2) gl.attachShader(program, shader);
            else gl.detachShader(program, shader);
            break;
        }
        case 3: bind<3>(gl, &WebGLBase::bindBuffer, op); break;
        case 4: bind<4>(gl, &WebGLBase::bindFramebuffer, op); break;
        case 5: bind<5>(gl, &WebGLBase::bindRenderbuffer, op); break;
        case 6: bind<6>(gl, &WebGLBase::bindTexture, op); break;
        case 7: gl.blendColor(WF(op, 0), WF(op, 1), WF(op, 2), WF(op, 3)); break;
        case 8: gl.blendEquation(U(op, 0)); break;
        case 9: gl.blendEquationSeparate(U(op, 0), U(op, 1)); break;
        case 10: gl.blendFunc(U(op, 0), U(op, 1)); break;
        case 11: gl.blendFuncSeparate(U(op, 0), U(op, 1), U(op, 2), U(op, 3)); break;
        case 12: gl.clear(U(op, 0)); break;
        case 13: gl.clearColor(WF(op, 0), WF(op, 1), WF(op, 2), WF(op, 3)); break;
        case 14: gl.clearDepth(WF(op, 0)); break;
        case 15: gl.clearStencil(I(op, 0)); break;
        case 16: gl.colorMask(B(op, 0), B(op, 1), B(op, 2), B(op, 3)); break;
        case 17: withRecord<17>(gl, &WebGLBase::compileShader, op); break;
        case 18:
            gl.copyTexImage2D(U(op, 0), I(op, 1), U(op, 2), I(op, 3), I(op, 4), I(op, 5), I(op, 6), I(op, 7));
            break;
        case 19:
            gl.copyTexSubImage2D(U(op, 0), I(op, 1), I(op, 2), I(op, 3), I(op, 4), I(op, 5), I(op, 6), I(op, 7));
            break;
        case 20: gl.cullFace(U(op, 0)); break;
        case 21: remove<21>(gl, &WebGLBase::deleteBuffer, op); break;
        case 22: remove<22>(gl, &WebGLBase::deleteFramebuffer, op); break;
        case 23: remove<23>(gl, &WebGLBase::deleteProgram, op); break;
        case 24: remove<24>(gl, &WebGLBase::deleteRenderbuffer, op); break;
        case 25: remove<25>(gl, &WebGLBase::deleteShader, op); break;
        case 26: remove<26>(gl, &WebGLBase::deleteTexture, op); break;
        case 27: gl.depthFunc(U(op, 0)); break;
        case 28: gl.depthMask(B8(op, 0)); break;
        case 29: gl.depthRange(WF(op, 0), WF(op, 1)); break;
        case 31: gl.disable(U(op, 0)); break;
        case 32: gl.disableVertexAttribArray(U(op, 0)); break;
        case 33: gl.drawArrays(U(op, 0), I(op, 1), I(op, 2)); break;
        case 34: gl.drawElements(U(op, 0), I(op, 1), U(op, 2), I(op, 3)); break;
        case 35: gl.enable(U(op, 0)); break;
        case 36: gl.enableVertexAttribArray(U(op, 0)); break;
        // Slot 0 (null) detaches, as the direct call does.
        case 39: {
            WebGLRenderbuffer* renderbuffer = nullptr;
            if (bindOperand(S<39, 3>(op), renderbuffer))
                gl.framebufferRenderbuffer(U(op, 0), U(op, 1), U(op, 2), renderbuffer);
            break;
        }
        case 40: {
            WebGLTexture* texture = nullptr;
            if (bindOperand(S<40, 3>(op), texture)) gl.framebufferTexture2D(U(op, 0), U(op, 1), U(op, 2), texture, I(op, 4));
            break;
        }
        case 41: gl.frontFace(U(op, 0)); break;
        case 42: gl.generateMipmap(U(op, 0)); break;
        case 43: gl.hint(U(op, 0), U(op, 1)); break;
        case 44: gl.lineWidth(WF(op, 0)); break;
        case 45: withRecord<45>(gl, &WebGLBase::linkProgram, op); break;
        case 46: gl.pixelStorei(U(op, 0), I(op, 1)); break;
        case 47: gl.polygonOffset(WF(op, 0), WF(op, 1)); break;
        case 48: gl.renderbufferStorage(U(op, 0), U(op, 1), I(op, 2), I(op, 3)); break;
        case 49: gl.sampleCoverage(WF(op, 0), B8(op, 1)); break;
        case 50: gl.scissor(I(op, 0), I(op, 1), I(op, 2), I(op, 3)); break;
        case 51: gl.stencilFunc(U(op, 0), I(op, 1), U(op, 2)); break;
        case 52: gl.stencilFuncSeparate(U(op, 0), U(op, 1), I(op, 2), U(op, 3)); break;
        case 53: gl.stencilMask(U(op, 0)); break;
        case 54: gl.stencilMaskSeparate(U(op, 0), U(op, 1)); break;
        case 55: gl.stencilOp(U(op, 0), U(op, 1), U(op, 2)); break;
        case 56: gl.stencilOpSeparate(U(op, 0), U(op, 1), U(op, 2), U(op, 3)); break;
        case 57: gl.texParameterf(U(op, 0), U(op, 1), WF(op, 2)); break;
        case 58: gl.texParameteri(U(op, 0), U(op, 1), I(op, 2)); break;
        case 59: gl.uniform1f(gl.uniformLocationInUse(U(op, 0)), WF(op, 1)); break;
        case 60: gl.uniform1fv(gl.uniformLocationInUse(U(op, 0)), values<float, 1>(op + 1)); break;
        case 61: gl.uniform1i(gl.uniformLocationInUse(U(op, 0)), I(op, 1)); break;
        case 62: gl.uniform1iv(gl.uniformLocationInUse(U(op, 0)), values<GLint, 1>(op + 1)); break;
        case 63: gl.uniform2f(gl.uniformLocationInUse(U(op, 0)), WF(op, 1), WF(op, 2)); break;
        case 64: gl.uniform2fv(gl.uniformLocationInUse(U(op, 0)), values<float, 2>(op + 1)); break;
        case 65: gl.uniform2i(gl.uniformLocationInUse(U(op, 0)), I(op, 1), I(op, 2)); break;
        case 66: gl.uniform2iv(gl.uniformLocationInUse(U(op, 0)), values<GLint, 2>(op + 1)); break;
        case 67: gl.uniform3f(gl.uniformLocationInUse(U(op, 0)), WF(op, 1), WF(op, 2), WF(op, 3)); break;
        case 68: gl.uniform3fv(gl.uniformLocationInUse(U(op, 0)), values<float, 3>(op + 1)); break;
        case 69: gl.uniform3i(gl.uniformLocationInUse(U(op, 0)), I(op, 1), I(op, 2), I(op, 3)); break;
        case 70: gl.uniform3iv(gl.uniformLocationInUse(U(op, 0)), values<GLint, 3>(op + 1)); break;
        case 71: gl.uniform4f(gl.uniformLocationInUse(U(op, 0)), WF(op, 1), WF(op, 2), WF(op, 3), WF(op, 4)); break;
        case 72: gl.uniform4fv(gl.uniformLocationInUse(U(op, 0)), values<float, 4>(op + 1)); break;
        case 73: gl.uniform4i(gl.uniformLocationInUse(U(op, 0)), I(op, 1), I(op, 2), I(op, 3), I(op, 4)); break;
        case 74: gl.uniform4iv(gl.uniformLocationInUse(U(op, 0)), values<GLint, 4>(op + 1)); break;
        case 75: gl.uniformMatrix2fv(gl.uniformLocationInUse(U(op, 0)), B8(op, 1), values<float, 4>(op + 2)); break;
        case 76: gl.uniformMatrix3fv(gl.uniformLocationInUse(U(op, 0)), B8(op, 1), values<float, 9>(op + 2)); break;
        case 77: gl.uniformMatrix4fv(gl.uniformLocationInUse(U(op, 0)), B8(op, 1), values<float, 16>(op + 2)); break;
        case 78:
            // Slot 0 is useProgram(null); another kind uses no program rather than being passed over.
            if (S<78, 0>(op) == 0)
                gl.useProgram(nullptr);
            else if (BatchObject* object = batch_.batchObject(static_cast<int32_t>(S<78, 0>(op))))
                gl.useProgram(object->recordAs<WebGLProgram>());
            else
                LARCH_LOGE("glbatch: batch object is lost");
            break;
        case 79: withRecord<79>(gl, &WebGLBase::validateProgram, op); break;
        case 80: gl.vertexAttrib1f(U(op, 0), WF(op, 1)); break;
        case 81: gl.vertexAttrib1fv(U(op, 0), values<float, 1>(op + 1)); break;
        case 82: gl.vertexAttrib2f(U(op, 0), WF(op, 1), WF(op, 2)); break;
        case 83: gl.vertexAttrib2fv(U(op, 0), values<float, 2>(op + 1)); break;
        case 84: gl.vertexAttrib3f(U(op, 0), WF(op, 1), WF(op, 2), WF(op, 3)); break;
        case 85: gl.vertexAttrib3fv(U(op, 0), values<float, 3>(op + 1)); break;
        case 86: gl.vertexAttrib4f(U(op, 0), WF(op, 1), WF(op, 2), WF(op, 3), WF(op, 4)); break;
        case 87: gl.vertexAttrib4fv(U(op, 0), values<float, 4>(op + 1)); break;
        case 88: gl.vertexAttribPointer(U(op, 0), I(op, 1), U(op, 2), B8(op, 3), I(op, 4), I(op, 5)); break;
        case 89: gl.viewport(I(op, 0), I(op, 1), I(op, 2), I(op, 3)); break;
        case 90: create<90, WebGLBuffer>(op, [&] { return gl.createBuffer(); }); break;
        case 91: create<91, WebGLFramebuffer>(op, [&] { return gl.createFramebuffer(); }); break;
        case 92: create<92, WebGLProgram>(op, [&] { return gl.createProgram(); }); break;
        case 93: create<93, WebGLRenderbuffer>(op, [&] { return gl.createRenderbuffer(); }); break;
        case 94: create<94, WebGLShader>(op, [&] { return gl.createShader(U(op, 1)); }); break;
        case 95: create<95, WebGLTexture>(op, [&] { return gl.createTexture(); }); break;
        case 96: gl.texImage2DWithImage(U(op, 0), I(op, 1), U(op, 2), U(op, 3), U(op, 4), image(U(op, 5))); break;
        case 97:
            gl.texSubImage2DWithImage(U(op, 0), I(op, 1), I(op, 2), I(op, 3), U(op, 4), U(op, 5), image(U(op, 6)));
            break;
        case 98:
            // The command's length was found from this string's NUL, within the buffer.
            if (WebGLProgram* program = needRecord<WebGLProgram>(S<98, 0>(op)))
                gl.bindAttribLocation(program, U(op, 1), glbatch::stringOperand(command.subspan(3)).text);
            break;
        // The recorded copies carry no type: they are the bytes' (a copy to another type runs
        // directly, once the stream before it has).
        case glbatch::kCopyTexImage2DToCurrentTexture:
            gl.copyTexImage2DToCurrentTexture(U(op, 0), I(op, 1), U(op, 2), 0);
            break;
        case glbatch::kDrawToDrawingBuffer: gl.drawToDrawingBuffer(); break;
        case glbatch::kSetCanvasWidth: gl.setCanvasWidth(I(op, 0)); break;
        case glbatch::kSetCanvasHeight: gl.setCanvasHeight(I(op, 0)); break;
        default: break;
    }
}

void GLBatchExecutor::runCanvas2D(Canvas2DBatchTarget& c, std::span<const uint32_t> command) {
    const uint32_t* op = command.data() + 1;
    // The string of a command starts after its fixed operands; its length was checked with the shape.
    const auto text = [&](size_t fixedWords) { return glbatch::stringOperand(command.subspan(fixedWords)).text; };
    // Flags are true only when the word is 1.
    const auto flag = [&](int k) { return U(op, k) == 1; };
    switch (command[0]) {
        case 3001: c.rotate(F(op, 0)); break;
        case 3002: c.scale(F(op, 0), F(op, 1)); break;
        case 3003: c.translate(F(op, 0), F(op, 1)); break;
        case 3004: c.transform(F(op, 0), F(op, 1), F(op, 2), F(op, 3), F(op, 4), F(op, 5)); break;
        case 3005: c.setTransform(F(op, 0), F(op, 1), F(op, 2), F(op, 3), F(op, 4), F(op, 5)); break;
        case 3006: c.save(); break;
        case 3007: c.restore(); break;
        case 3009: c.copyTexImage2DToCurrentTexture(I(op, 0), I(op, 1), I(op, 2), 0); break;
        case 3010: c.copyTexSubImage2DToCurrentTexture(I(op, 0), I(op, 1), I(op, 2), I(op, 3), 0, 0); break;
        case 3011: c.beginPath(); break;
        case 3012: c.closePath(); break;
        case 3013: c.moveTo(F(op, 0), F(op, 1)); break;
        case 3014: c.lineTo(F(op, 0), F(op, 1)); break;
        case 3015: c.fill(); break;
        case 3017: c.stroke(); break;
        case 3018: c.bezierCurveTo(F(op, 0), F(op, 1), F(op, 2), F(op, 3), F(op, 4), F(op, 5)); break;
        case 3019: c.quadraticCurveTo(F(op, 0), F(op, 1), F(op, 2), F(op, 3)); break;
        case 3020: c.nativeArc(flag(5), F(op, 0), F(op, 1), F(op, 2), F(op, 3), F(op, 4)); break;
        case 3022: c.nativeSetFontPath(text(1)); break;
        case 3024: c.nativeSetTextBaseline(text(1)); break;
        case 3025: c.nativeSetTextAlign(text(1)); break;
        case glbatch::kDrawImage2D: {
            // n counts the image id and the floats after it; other counts draw nothing.
            const int32_t n = I(op, 0);
            if (n != 3 && n != 5 && n != 9) break;
            Image* picture = images_ ? images_->findImage(U(op, 1)) : nullptr;
            const uint32_t* f = op + 2;
            if (n == 3) c.nativeDrawImage(picture, F(f, 0), F(f, 1));
            if (n == 5) c.nativeDrawImage(picture, F(f, 0), F(f, 1), F(f, 2), F(f, 3));
            if (n == 9)
                c.nativeDrawImage(picture, F(f, 0), F(f, 1), F(f, 2), F(f, 3), F(f, 4), F(f, 5), F(f, 6), F(f, 7));
            break;
        }
        case 3028: c.nativeSetGlobalAlpha(F(op, 0)); break;
        case 3029: c.nativeSetFillStyle(I(op, 0)); break;
        case 3030: c.nativeSetLineWidth(I(op, 0)); break;
        case 3031: c.nativeSetLineCap(I(op, 0)); break;
        case 3032: c.nativeSetStrokeStyle(I(op, 0)); break;
        case 3033: c.nativeSetFontInfo(F(op, 0), flag(1), flag(2)); break;
        case 3034:
            c.clearRect(static_cast<float>(I(op, 0)), static_cast<float>(I(op, 1)), static_cast<float>(I(op, 2)),
                        static_cast<float>(I(op, 3)));
            break;
        case 3035: c.clip(); break;
        case 3036: c.fillRect(F(op, 0), F(op, 1), F(op, 2), F(op, 3)); break;
        case 3037: c.rect(F(op, 0), F(op, 1), F(op, 2), F(op, 3)); break;
        case 3038: c.strokeText(text(3), F(op, 0), F(op, 1)); break;
        case 3039: c.fillText(text(3), F(op, 0), F(op, 1)); break;
        case 3040: c.drawToDrawingBuffer(); break;
        case 3041: c.setCanvasWidth(I(op, 0)); break;
        case 3042: c.setCanvasHeight(I(op, 0)); break;
        default: break;
    }
}

void GLBatch::flushCmd(std::span<const uint32_t> words, int64_t count) {
    // An empty buffer (a frame that recorded nothing) runs nothing and has no first word to read.
    if (words.empty() || count < 1) return;
    if (!currentContext_ && words[0] != glbatch::kSelectContext) {
        LARCH_LOGE("glbatch: gl context is lost");
        return;
    }
    // The count comes from the script: never past the buffer's own words.
    const size_t length = static_cast<uint64_t>(count) < words.size() ? static_cast<size_t>(count) : words.size();
    GLBatchExecutor(*this).run(words.first(length));
}

}  // namespace larch
