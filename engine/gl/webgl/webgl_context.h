// The native WebGL 1 context: its GL context (the screen's primary one, or a secondary one drawing
// into a texture), the objects bound to it, and every WebGL operation with plain C++ arguments.
// The script bindings, the GL batch and the display-list renderer call these. Main thread only.
#pragma once

#include "engine/core/script/script_object.h"
#include "engine/core/script/script_value.h"
#include "engine/core/script/typed_array_args.h"
#include "engine/gl/gl_context.h"
#include "engine/gl/pixel_read.h"
#include "engine/gl/webgl/webgl_budget.h"
#include "engine/gl/webgl/webgl_extensions.h"
#include "engine/gl/webgl/webgl_objects.h"

#include <GLES2/gl2.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace larch {

class GLBatchContext;
class Image;
class WebGLRenderingContext;

// A uniform's value as getUniform read it: its type (0: nothing read, null to scripts) and its
// `count` values, in `floats` for float types, else in `ints` (booleans as 0 or 1).
struct WebGLUniformValue {
    GLenum type = 0;
    int count = 0;
    std::array<GLfloat, 16> floats{};
    std::array<GLint, 16> ints{};
};
// Values a uniform of the type holds (matrices counted whole); 0 for a type WebGL 1 lacks.
int webglUniformValueCount(GLenum type);
bool webglUniformIsFloat(GLenum type);

struct WebGLPrecisionFormat {
    GLint rangeMin = 0;
    GLint rangeMax = 0;
    GLint precision = 0;
};

// What a page asks of its drawing buffer in getContext, with WebGL's defaults.
struct WebGLContextAttributes {
    bool alpha = true;
    bool depth = true;
    bool stencil = false;
    bool antialias = true;
    bool premultipliedAlpha = true;
    bool preserveDrawingBuffer = false;
};

class WebGLRenderingContextBase : public ScriptObject, public GLContextOwner {
public:
    static const ScriptTypeTag kTypeTag;

    static constexpr GLenum kUnpackFlipY = 0x9240;
    static constexpr GLenum kUnpackPremultiplyAlpha = 0x9241;
    static constexpr GLenum kUnpackColorspaceConversion = 0x9243;
    static constexpr GLenum kBrowserDefaultWebGL = 0x9244;
    static constexpr GLenum kDepthStencil = 0x84F9;
    static constexpr GLenum kDepthStencilAttachment = 0x821A;
    static constexpr GLenum kDepthComponent24 = 0x81A6;
    static constexpr GLenum kDepth24Stencil8 = 0x88F0;
    static constexpr GLenum kRenderbufferSamples = 0x8CAB;
    static constexpr GLenum kContextLostWebGL = 0x9242;
    static constexpr GLenum kFragmentShaderDerivativeHint = 0x8B8B;

    // A new context, refCount 1; with `attach`, attached at once and made the screen canvas.
    static NativeRef<WebGLRenderingContext> create(bool attach, const WebGLContextAttributes& attributes = {});
    ~WebGLRenderingContextBase() override;

    virtual int version() const { return 1; }
    // Takes a GL context to draw with; the base does nothing.
    virtual void attachGLContext() {}

    // Attaches a GL context when there is none, then makes it current. False (the operation does
    // nothing) when no GL context can be had, or the context is lost.
    bool makeContextCurrent();

    // Loses the context, as a browser loses one it has too many of: the GL objects it made are
    // deleted (their records stay, as dead handles), its GL context goes, and from then on every
    // operation does nothing and getError answers CONTEXT_LOST_WEBGL once. The loss listener,
    // when the adapter set one, is called at the next timer update. Never undone.
    void loseContext();
    bool isContextLost() const { return lost_; }
    // Called when the context is lost. Held strongly: the context itself is never called into, as
    // its wrapper may be garbage awaiting its finalizer when the limit loses it.
    void setLossListener(CoreFunction* listener) { lossListener_.reset(listener); }

    // The screen canvas and the drawing buffer.
    void drawToDrawingBuffer();
    // Without preserveDrawingBuffer the picture, once shown, is cleared as a browser clears it
    // after compositing: the next frame's reads and partial draws start from transparent black.
    void picturePresented() override;
    void setCanvasWidth(int width);
    void setCanvasHeight(int height);
    // The drawing buffer's size as it was made (the canvas size within the device's limits and the
    // engine's budget), which a page reads as drawingBufferWidth and drawingBufferHeight; 0 once
    // the context is lost.
    int drawingBufferWidth();
    int drawingBufferHeight();
    void allocateDrawingBuffer();
    // The attributes in force: those asked, without antialiasing (the drawing buffer has one
    // sample).
    WebGLContextAttributes contextAttributes() const;

    // Queries of the context.
    ScriptValue getParameter(GLenum pname);
    // A new extension object, or script null (with a WARNING) for a name not supported here.
    ScriptValue getExtension(std::string_view name);
    std::vector<std::string> getSupportedExtensions();
    // An error this context raised itself comes first, then GL's.
    GLenum getError();
    // Made and built on first use.
    WebGLExtensionRegistry& extensionRegistry();
    // What the objects made here hold, weakly, to know their context; the objects still alive.
    const std::shared_ptr<WebGLObjectList>& identity() const { return objects_; }

    // The checks a draw passes before it reaches GL, for every caller that issues draws for this
    // context: GL_NO_ERROR, or the error WebGL gives (the draw must then not be made). Each
    // enabled attribute array must hold the last vertex the draw reads; element indices are read
    // from the element buffer's copy. Called once makeContextCurrent has succeeded.
    GLenum validateDrawArrays(GLenum mode, GLint first, GLsizei count);
    GLenum validateDrawElements(GLenum mode, GLsizei count, GLenum type, GLintptr offset);

    // Objects; each handle carries the record's only reference.
    NativeRef<WebGLBuffer> createBuffer();
    NativeRef<WebGLFramebuffer> createFramebuffer();
    NativeRef<WebGLProgram> createProgram();
    NativeRef<WebGLRenderbuffer> createRenderbuffer();
    NativeRef<WebGLShader> createShader(GLenum type);
    NativeRef<WebGLTexture> createTexture();
    void deleteBuffer(WebGLBuffer* buffer);
    void deleteFramebuffer(WebGLFramebuffer* framebuffer);
    void deleteProgram(WebGLProgram* program);
    void deleteRenderbuffer(WebGLRenderbuffer* renderbuffer);
    void deleteShader(WebGLShader* shader);
    void deleteTexture(WebGLTexture* texture);

    // The operations. Object arguments may be null ("none"); a record of another kind must be
    // turned into none by the caller (ScriptObject::as).
    void activeTexture(GLenum unit);
    void attachShader(WebGLProgram* program, WebGLShader* shader);
    void bindAttribLocation(WebGLProgram* program, GLuint index, std::string_view name);
    void bindBuffer(GLenum target, WebGLBuffer* buffer);
    void bindFramebuffer(GLenum target, WebGLFramebuffer* framebuffer);
    void bindRenderbuffer(GLenum target, WebGLRenderbuffer* renderbuffer);
    void bindTexture(GLenum target, WebGLTexture* texture);
    void blendColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
    void blendEquation(GLenum mode);
    void blendEquationSeparate(GLenum modeRGB, GLenum modeAlpha);
    void blendFunc(GLenum src, GLenum dst);
    void blendFuncSeparate(GLenum srcRGB, GLenum dstRGB, GLenum srcAlpha, GLenum dstAlpha);
    void bufferData(GLenum target, GLsizeiptr size, GLenum usage);
    void bufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage);
    void bufferData(GLenum target, std::span<const uint8_t> data, GLenum usage);
    // A number is a size to allocate, a typed array, ArrayBuffer or DataView (their bytes as the
    // binding found them) is uploaded, anything else (no data) is INVALID_VALUE.
    void bufferData(GLenum target, const ScriptValue& data, GLenum usage);
    void bufferSubData(GLenum target, GLintptr offset, std::span<const uint8_t> data);
    // The bytes of a typed array, ArrayBuffer or DataView; anything else writes none.
    void bufferSubData(GLenum target, GLintptr offset, const ScriptValue& data);
    GLenum checkFramebufferStatus(GLenum target);
    void clear(GLbitfield mask);
    void clearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
    void clearDepth(GLfloat depth);
    void clearStencil(GLint s);
    void colorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a);
    void compileShader(WebGLShader* shader);
    void copyTexImage2D(GLenum target, GLint level, GLenum internalformat, GLint x, GLint y, GLsizei width,
                        GLsizei height, GLint border);
    void copyTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y, GLsizei width,
                           GLsizei height);
    void cullFace(GLenum mode);
    void depthFunc(GLenum func);
    void depthMask(GLboolean flag);
    void depthRange(GLfloat zNear, GLfloat zFar);
    void detachShader(WebGLProgram* program, WebGLShader* shader);
    void disable(GLenum cap);
    void disableVertexAttribArray(GLuint index);
    void drawArrays(GLenum mode, GLint first, GLsizei count);
    void drawElements(GLenum mode, GLsizei count, GLenum type, GLintptr offset);
    void enable(GLenum cap);
    void enableVertexAttribArray(GLuint index);
    void finish();
    void flush();
    void framebufferRenderbuffer(GLenum target, GLenum attachment, GLenum renderbuffertarget,
                                 WebGLRenderbuffer* renderbuffer);
    // The same with a raw renderbuffer name (the renderer's stencil attachments).
    void framebufferRenderbufferId(GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer);
    void framebufferTexture2D(GLenum target, GLenum attachment, GLenum textarget, WebGLTexture* texture, GLint level);
    void frontFace(GLenum mode);
    void generateMipmap(GLenum target);
    bool getActiveAttrib(WebGLProgram* program, GLuint index, GLActiveInfo& info);
    bool getActiveUniform(WebGLProgram* program, GLuint index, GLActiveInfo& info);
    // -1 for no program.
    GLint getAttribLocation(WebGLProgram* program, std::string_view name);
    // The program's location of the name (kept by the program until it is linked again); null for
    // no program, one of another context, or a name GL has no uniform for.
    NativeRef<WebGLUniformLocation> getUniformLocation(WebGLProgram* program, std::string_view name);
    // The location of the program in use with this batch id; null for 0, and null with
    // INVALID_OPERATION for an id that is no location of the program in use as linked now.
    WebGLUniformLocation* uniformLocationInUse(uint32_t id);
    // The uniform's value read back; nothing (type 0) for no program or location, and with
    // INVALID_OPERATION for a location of another program or link, or a foreign program.
    WebGLUniformValue getUniform(WebGLProgram* program, WebGLUniformLocation* location);
    // The answers WebGL gives, null (with INVALID_ENUM or INVALID_VALUE as WebGL says) for a
    // query it refuses: a number, boolean, Float32Array or the record for getVertexAttrib and
    // getFramebufferAttachmentParameter; BUFFER_SIZE is the size bufferData gave.
    ScriptValue getBufferParameter(GLenum target, GLenum pname);
    ScriptValue getVertexAttrib(GLuint index, GLenum pname);
    ScriptValue getFramebufferAttachmentParameter(GLenum target, GLenum attachment, GLenum pname);
    // The program's shaders, vertex first; null for no program or one of another context, and with
    // INVALID_VALUE for a deleted one.
    ScriptValue getAttachedShaders(WebGLProgram* program);
    // The text last given to shaderSource; none for no shader or one of another context, and with
    // INVALID_VALUE for a deleted one.
    std::optional<std::string> getShaderSource(WebGLShader* shader);
    // The statuses as booleans, the counts and SHADER_TYPE as numbers; null for no object, and with
    // INVALID_VALUE for a deleted one, INVALID_OPERATION for another context's, INVALID_ENUM for a
    // name WebGL 1 does not query. A shader deleted while attached, or a program deleted while in
    // use, still answers (DELETE_STATUS true) until GL lets it go.
    ScriptValue getProgramParameter(WebGLProgram* program, GLenum pname);
    ScriptValue getShaderParameter(WebGLShader* shader, GLenum pname);
    // Empty for no object.
    std::string getProgramInfoLog(WebGLProgram* program);
    std::string getShaderInfoLog(WebGLShader* shader);
    // Numbers; null with INVALID_ENUM for a target or name WebGL 1 does not query,
    // INVALID_OPERATION with nothing bound.
    ScriptValue getRenderbufferParameter(GLenum target, GLenum pname);
    WebGLPrecisionFormat getShaderPrecisionFormat(GLenum shadertype, GLenum precisiontype);
    ScriptValue getTexParameter(GLenum target, GLenum pname);
    // COLOR_WRITEMASK, which getParameter's value kinds cannot hold: the script binding answers it.
    std::array<bool, 4> colorWriteMask();
    int64_t getVertexAttribOffset(GLuint index, GLenum pname);
    void hint(GLenum target, GLenum mode);
    bool isBuffer(WebGLBuffer* buffer);
    bool isFramebuffer(WebGLFramebuffer* framebuffer);
    bool isProgram(WebGLProgram* program);
    bool isRenderbuffer(WebGLRenderbuffer* renderbuffer);
    bool isShader(WebGLShader* shader);
    bool isTexture(WebGLTexture* texture);
    bool isEnabled(GLenum cap);
    void lineWidth(GLfloat width);
    void linkProgram(WebGLProgram* program);
    void pixelStorei(GLenum pname, GLint param);
    void polygonOffset(GLfloat factor, GLfloat units);
    void renderbufferStorage(GLenum target, GLenum internalformat, GLsizei width, GLsizei height);
    void sampleCoverage(GLfloat value, GLboolean invert);
    void scissor(GLint x, GLint y, GLsizei width, GLsizei height);
    void shaderSource(WebGLShader* shader, std::string_view source);
    void stencilFunc(GLenum func, GLint ref, GLuint mask);
    void stencilFuncSeparate(GLenum face, GLenum func, GLint ref, GLuint mask);
    void stencilMask(GLuint mask);
    void stencilMaskSeparate(GLenum face, GLuint mask);
    void stencilOp(GLenum fail, GLenum zfail, GLenum zpass);
    void stencilOpSeparate(GLenum face, GLenum fail, GLenum zfail, GLenum zpass);
    void texParameterf(GLenum target, GLenum pname, GLfloat param);
    void texParameteri(GLenum target, GLenum pname, GLint param);
    void uniform1f(WebGLUniformLocation* location, GLfloat x);
    void uniform2f(WebGLUniformLocation* location, GLfloat x, GLfloat y);
    void uniform3f(WebGLUniformLocation* location, GLfloat x, GLfloat y, GLfloat z);
    void uniform4f(WebGLUniformLocation* location, GLfloat x, GLfloat y, GLfloat z, GLfloat w);
    void uniform1i(WebGLUniformLocation* location, GLint x);
    void uniform2i(WebGLUniformLocation* location, GLint x, GLint y);
    void uniform3i(WebGLUniformLocation* location, GLint x, GLint y, GLint z);
    void uniform4i(WebGLUniformLocation* location, GLint x, GLint y, GLint z, GLint w);
    // An array that is empty or not whole vectors (matrices) is INVALID_VALUE, as is transpose.
    void uniform1fv(WebGLUniformLocation* location, std::span<const GLfloat> data);
    void uniform2fv(WebGLUniformLocation* location, std::span<const GLfloat> data);
    void uniform3fv(WebGLUniformLocation* location, std::span<const GLfloat> data);
    void uniform4fv(WebGLUniformLocation* location, std::span<const GLfloat> data);
    void uniform1iv(WebGLUniformLocation* location, std::span<const GLint> data);
    void uniform2iv(WebGLUniformLocation* location, std::span<const GLint> data);
    void uniform3iv(WebGLUniformLocation* location, std::span<const GLint> data);
    void uniform4iv(WebGLUniformLocation* location, std::span<const GLint> data);
    void uniformMatrix2fv(WebGLUniformLocation* location, GLboolean transpose, std::span<const GLfloat> data);
    void uniformMatrix3fv(WebGLUniformLocation* location, GLboolean transpose, std::span<const GLfloat> data);
    void uniformMatrix4fv(WebGLUniformLocation* location, GLboolean transpose, std::span<const GLfloat> data);
    void useProgram(WebGLProgram* program);
    void validateProgram(WebGLProgram* program);
    void vertexAttrib1f(GLuint index, GLfloat x);
    void vertexAttrib2f(GLuint index, GLfloat x, GLfloat y);
    void vertexAttrib3f(GLuint index, GLfloat x, GLfloat y, GLfloat z);
    void vertexAttrib4f(GLuint index, GLfloat x, GLfloat y, GLfloat z, GLfloat w);
    // An array shorter than the vector is INVALID_VALUE.
    void vertexAttrib1fv(GLuint index, std::span<const GLfloat> data);
    void vertexAttrib2fv(GLuint index, std::span<const GLfloat> data);
    void vertexAttrib3fv(GLuint index, std::span<const GLfloat> data);
    void vertexAttrib4fv(GLuint index, std::span<const GLfloat> data);
    // Needs a buffer bound to GL_ARRAY_BUFFER: without one it is ignored with INVALID_OPERATION.
    void vertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                             GLintptr offset);
    void viewport(GLint x, GLint y, GLsizei width, GLsizei height);

    // Texture uploads. Pixel data is flipped and premultiplied as the unpack flags say, in a copy
    // (the caller's data stays as it was); a null data pointer means no pixels. Data whose array
    // kind (ArrayElementKind) is not the type's (pixelElementKind), or shorter than the upload
    // reads, is refused with a log and INVALID_OPERATION. Sizes (and offset + size) past the
    // target's limit at the level are INVALID_VALUE, no GL call.
    void texImage2DWithImage(GLenum target, GLint level, GLenum internalformat, GLenum format, GLenum type,
                             const Image* image);
    void texImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border,
                    GLenum format, GLenum type, std::span<const uint8_t> pixels, int elementKind);
    void texSubImage2DWithImage(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLenum format, GLenum type,
                                const Image* image);
    void texSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height,
                       GLenum format, GLenum type, std::span<const uint8_t> pixels, int elementKind);
    // The array kind pixels of the type come in and are read into: bytes (Uint8Array or
    // Uint8ClampedArray) for UNSIGNED_BYTE, Uint16Array for the packed types and HALF_FLOAT_OES,
    // Float32Array for FLOAT; kElementNone for any other type.
    static int pixelElementKind(GLenum type);
    // Uploads from straight RGBA bytes, top row first (an ImageData, a canvas's pixels): the unpack
    // flags apply to a copy, which is then converted to format and type as a browser converts it.
    // Fewer bytes than width × height × 4 are refused with a log and INVALID_OPERATION.
    void texImage2DWithRGBA(GLenum target, GLint level, GLint internalformat, GLenum format, GLenum type,
                            GLsizei width, GLsizei height, std::span<const uint8_t> rgba);
    void texSubImage2DWithRGBA(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLenum format, GLenum type,
                               GLsizei width, GLsizei height, std::span<const uint8_t> rgba);
    // The data's own length is the image size GL is told.
    void compressedTexImage2D(GLenum target, GLint level, GLenum internalformat, GLsizei width, GLsizei height,
                              GLint border, std::span<const uint8_t> data);
    void compressedTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width,
                                 GLsizei height, GLenum format, std::span<const uint8_t> data);
    // How the rows of an upload's pixels lie: packed (the engine's own pictures), or padded to the
    // unpack alignment the page set (a page's pixel array).
    enum class UnpackRows { kPacked, kAsSet };
    // glTexImage2D; packed non-RGBA rows go with GL_UNPACK_ALIGNMENT 1 around the call (unless the
    // recorded alignment is 1 already). A size past the device's limit logs a WARNING and is
    // refused with INVALID_VALUE before GL sees it, as is a negative size or level.
    void uploadTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border,
                          GLenum format, GLenum type, const void* pixels, UnpackRows rows = UnpackRows::kPacked);

    // Bytes GL reads for a width × height upload of format and type at the given unpack alignment
    // (the last row unpadded); none for a format or type outside the WebGL 1 table (with FLOAT) or
    // a size that overflows.
    static std::optional<size_t> uploadByteCount(GLsizei width, GLsizei height, GLenum format, GLenum type,
                                                 GLint alignment);

    // Read-back and export (webgl_readback.cpp). Sizes are checked in 64 bits with the pack
    // alignment's row padding; a size below 1 or past the maximum viewport reads nothing.
    static size_t bytesPerElement(GLenum type);
    // Reads only when the array's element kind fits the type (else INVALID_OPERATION) and its length
    // is exactly what GL writes (a shorter one is INVALID_OPERATION); false when nothing was read
    // (the array must then stay as it was).
    bool readPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                    std::span<uint8_t> pixels, int elementKind);
    // False (nothing read) for no buffer, another element size or a buffer shorter than GL writes.
    bool readPixelsToBuffer(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                            std::span<uint8_t> buffer, size_t elementSize);
    // A JPEG for "image/jpeg" at the quality (0 to 1), else a PNG; "" when nothing could be read
    // or encoded.
    std::string toDataURL(std::string_view type = {}, std::optional<double> quality = {});
    // The picture as texture uploads take a canvas: colours as toDataURL exports them, top row
    // first, at the canvas size. False when nothing could be read.
    bool readPicture(std::vector<uint8_t>& rgba, int& width, int& height);
    // The script path of the written file; "" (with an ERROR line) when nothing was written.
    std::string toTempFilePathSync(GLint x, GLint y, GLsizei width, GLsizei height, GLsizei destWidth,
                                   GLsizei destHeight, bool jpeg, GLfloat quality);
    // The picture, as texImage2D of this canvas takes it, into the texture last bound in the
    // primary GL context: through the WebGL context drawing there, when one does (its unpack flags
    // apply, its target and level are those given, the picture converted to format and type),
    // else as it is into its TEXTURE_2D.
    void copyTexImage2DToCurrentTexture(GLenum target, GLint level, GLenum format, GLenum type);
    // The format and type of a canvas's copy into the bound texture: RGBA and UNSIGNED_BYTE for
    // the calls that name none (0).
    static GLenum copyFormat(int32_t format) { return format == 0 ? GL_RGBA : static_cast<GLenum>(format); }
    static GLenum copyType(int32_t type) { return type == 0 ? GL_UNSIGNED_BYTE : static_cast<GLenum>(type); }
    // The WebGL context whose GL context was made current last (a canvas's copy into "the current
    // texture" writes its bound texture); null when that GL context is no WebGL context's.
    static WebGLRenderingContextBase* madeCurrentLast();

    // The state this context keeps (viewportRect, scissorRect and isWebGL live in GLContextOwner).
    std::unique_ptr<WebGLExtensionRegistry> registry;
    // The extension objects handed out, one per extension: a browser answers the same object for
    // every call. Held strongly, so their wrappers (and what a page set on them) live with the context.
    std::vector<ObjectRef<WebGLExtensionObject>> extensions;
    std::array<GLint, 2> maxViewportDims{0, 0};
    GLint maxTextureSize = 0;
    GLint maxCubeMapTextureSize = 0;
    GLint maxRenderbufferSize = 0;
    bool unpackPremultiplyAlpha = false;
    // UNPACK_COLORSPACE_CONVERSION_WEBGL as pixelStorei set it: BROWSER_DEFAULT_WEBGL or NONE.
    GLenum unpackColorspaceConversion = kBrowserDefaultWebGL;
    GLfloat clearDepthValue = 0;
    GLint clearStencilValue = 0;
    bool depthMaskValue = false;
    // What getParameter reads back: the records' wrappers live as long as this context's.
    WebGLLinkedRef<WebGLProgram> currentProgram{*this, webglLinkName(WebGLLink::kProgram)};
    WebGLLinkedRef<WebGLBuffer> boundArrayBuffer{*this, webglLinkName(WebGLLink::kArrayBuffer)};
    WebGLLinkedRef<WebGLBuffer> boundElementArrayBuffer{*this, webglLinkName(WebGLLink::kElementArrayBuffer)};
    WebGLLinkedRef<WebGLRenderbuffer> boundRenderbuffer{*this, webglLinkName(WebGLLink::kRenderbuffer)};
    WebGLLinkedRef<WebGLFramebuffer> boundFramebuffer{*this, webglLinkName(WebGLLink::kFramebuffer)};
    GLContext* glContext = nullptr;  // owned by the subclass when secondary
    GLuint defaultFramebuffer = 0;
    int canvasWidth = 1;
    int canvasHeight = 1;
    WebGLRef<WebGLTexture> drawingBufferTexture;
    WebGLContextAttributes attributes;
    // This context's entry in a GL batch's context table, set when a script asks for its batch
    // id; it goes with the context.
    std::unique_ptr<GLBatchContext> batchContext;

protected:
    explicit WebGLRenderingContextBase(const ScriptTypeTag& tag);

    // Reads the limits and resets the drawing state once a GL context is taken.
    void initDrawingState();
    // The native memory cost of the GL context this context owns (none for the primary one).
    void noteGLContextCost();
    // A context about to take a GL context counts in the engine's budget, and loses the oldest
    // context past its limit.
    void enterBudget();
    // Gives up the GL context (made current first when it is alive) and every object bound in
    // it; the subclass lets go of a GL context it owns.
    virtual void releaseGLContext();
    // The GL context is given up (it is current): every record made here loses its GL object (the
    // records stay, as dead handles) and every bound object is let go of.
    void releaseGLContextObjects();
    // Deletes the GL object of every record made here that still has one; the GL context is current.
    void loseObjects();
    // Lets go of the bound objects and the extension registry (the destruction's part).
    void releaseBindings();
    // The drawing buffer at the canvas size, cleared, with the depth and stencil storage its
    // attributes ask for.
    void resizeDrawingBuffer();
    void clearDrawingBuffer();
    // The primary GL context when it shows this context's drawing buffer, else null.
    GLContext* screenGLContext() const;

private:
    void recordError(GLenum error);
    // The shown picture is to be cleared before anything else touches the drawing buffer.
    bool clearAfterPresent_ = false;
    // The GL location a uniform call writes: none for no location (the call does nothing, as in a
    // browser), and none with INVALID_OPERATION for one that is not of the program in use as linked
    // now.
    std::optional<GLint> uniformTarget(const WebGLUniformLocation* location);
    // The same for the array calls, with the count of whole vectors (of `perItem` values) the data
    // holds; none with INVALID_VALUE for data that is empty or not whole vectors, or a transposed
    // matrix.
    struct UniformWrite {
        GLint location;
        GLsizei count;
    };
    std::optional<UniformWrite> uniformArrayTarget(const WebGLUniformLocation* location, size_t length, size_t perItem,
                                                   GLboolean transpose = GL_FALSE);
    // False, with INVALID_VALUE, when a vertexAttrib*fv array holds fewer than `size` values.
    bool attribVectorFits(size_t length, size_t size);
    // An object of another context (or of one that is gone) records INVALID_OPERATION: true.
    bool refuseForeign(const WebGLObjectOrigin* object);
    // The same, and for a deleted object too (its name is 0).
    bool refuseUnbindable(const WebGLObjectOrigin* object, GLuint name);
    // INVALID_OPERATION (true), with a log, for pixels in an array of another kind than the type's.
    bool refusePixelArray(const char* call, GLenum type, int elementKind);
    // INVALID_ENUM (true) for FLOAT pixels before the page has asked for OES_texture_float, and for
    // HALF_FLOAT_OES ones.
    bool refuseFloatType(GLenum type);
    // True once the page has asked for the extension of this registry id (getExtension).
    bool extensionEnabled(int id) const;
    // INVALID_VALUE for a negative level or size, a level past the target's limit, or a size past
    // the limit at that level (cube faces: the cube-map limit); GL_NO_ERROR otherwise.
    GLenum checkTexImageSize(GLenum target, GLint level, GLsizei width, GLsizei height) const;
    // The same for a sub-rectangle: negative offsets, or offset + size past the level's limit.
    GLenum checkTexSubImageRect(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width,
                                GLsizei height) const;
    // Halves the drawing buffer's size until its storage fits in the engine's budget, which counts
    // it from then on (webgl_storage.cpp): a browser too gives a smaller drawing buffer than asked
    // when it cannot have the memory.
    void fitDrawingBufferToBudget();
    // Brings the canvas size within what the drawing buffer can have: at least 1 and within every
    // limit GL gave (a larger drawing buffer would abort the driver), as WebGL shrinks it.
    void fitCanvasToLimits();
    // The viewport and scissor box the game has not set cover the drawing buffer the context was
    // made with; sent to GL.
    void fitDefaultBoxes();
    // The canvas size the page asked for; the drawing buffer is made from it again at each change,
    // so that one side shrunk to fit the budget grows back when the other side gives it room.
    int askedWidth_ = 1;
    int askedHeight_ = 1;
    // The first size the page gave (-1 before), and the default boxes' size taken from it once a
    // buffer was made (-1 before): a browser sets those boxes once, at creation.
    int startWidth_ = -1;
    int startHeight_ = -1;
    std::array<int, 2> startBox_{-1, -1};
    // The texture takes the upload's bytes for the image of target and level (webgl_storage.cpp),
    // and, for level 0, the size and type it then has: false, with OUT_OF_MEMORY recorded and
    // nothing stored, when the engine's budget cannot hold them.
    bool reserveTextureStorage(WebGLTexture& texture, GLenum target, GLint level, GLsizei width, GLsizei height,
                               GLenum format, GLenum type);
    bool reserveTextureBytes(WebGLTexture& texture, GLenum target, GLint level, GLsizei width, GLsizei height,
                             size_t bytes, GLenum type);
    // The same for the bound renderbuffer, and for the levels generateMipmap makes.
    bool reserveRenderbufferStorage(GLenum internalformat, GLsizei width, GLsizei height);
    bool reserveMipmapStorage(WebGLTexture& texture, GLenum target);
    // The same for a buffer's store of `bytes` (an element buffer's copy included).
    bool reserveBufferStorage(WebGLBuffer& buffer, GLenum target, size_t bytes);
    // The texture an upload or copy to `target` (TEXTURE_2D or a cube face) writes; null, with
    // INVALID_ENUM for another target or INVALID_OPERATION with none bound.
    WebGLTexture* uploadTexture(GLenum target);
    // The texture bound to the target (a cube face's: the cube map) on the active unit; null for
    // none or a deleted one.
    WebGLTexture* boundTexture(GLenum target) const;
    // The texture a texParameter call sets, with the parameter recorded in it; null (nothing to
    // set) with INVALID_ENUM for a name or value WebGL 1 refuses, INVALID_OPERATION for no texture.
    WebGLTexture* texParameterTarget(GLenum target, GLenum pname, double value);
    // For a draw: an empty texture, which GL samples as (0, 0, 0, 1), bound on each unit whose
    // texture WebGL calls incomplete; answers what those units held, to give back after the draw
    // (nothing at all in the common case).
    struct TextureSwap {
        GLenum unit;
        GLenum target;
        GLint name;
    };
    std::vector<TextureSwap> hideIncompleteTextures();
    void restoreTextures(const std::vector<TextureSwap>& swaps);
    // A program is in use and its last link succeeded.
    bool hasProgramToDraw() const;
    // Every enabled attribute array holds `vertexCount` vertices in its buffer.
    bool attribArraysHold(uint64_t vertexCount) const;
    // bufferData into the buffer bound to `target` (GL's store, its size and its index copy).
    void storeBufferData(GLenum target, int64_t size, const void* data, GLenum usage);
    // The buffer bound to `target` (ARRAY_BUFFER or ELEMENT_ARRAY_BUFFER) when GL has it bound too,
    // else null.
    WebGLBuffer* boundBuffer(GLenum target) const;
    GLState& shadow() const { return *glContext->state(); }
    // Where the bound framebuffer's pixels lie: the drawing buffer, or a game's framebuffer at the
    // size of its images.
    PixelRect readBounds() const;
    // The bound framebuffer's status: WebGL's own attachment rules first
    // (WebGLFramebuffer::webglStatus), then GL's; the drawing buffer is complete.
    GLenum framebufferStatus() const;
    // INVALID_FRAMEBUFFER_OPERATION (true) when the bound framebuffer is incomplete: nothing may
    // be drawn into it or read from it.
    bool refuseIncompleteFramebuffer();
    // GL_NO_ERROR when an attachment call may change the bound framebuffer: a page's framebuffer
    // is bound, and the attachment is one of WebGL 1's points.
    GLenum checkAttachment(GLenum target, GLenum attachment) const;
    // The drawing buffer as exported (colours as a browser gives them), GL's rows, at the canvas
    // size. Empty (logged as `why`) when it cannot be read.
    std::vector<uint8_t> exportedPixels(const char* why);
    // Clear and the draws into the screen canvas's drawing buffer have the frame presented.
    void markDrawn();

    bool lost_ = false;
    ScriptRef<CoreFunction> lossListener_;
    std::shared_ptr<WebGLBudget> budget_;
    // The drawing buffer's colour, depth and stencil storage.
    WebGLStorage drawingBufferStorage_;
    GLenum pendingError_ = GL_NO_ERROR;
    // Empty textures (2D, cube map) that stand in for incomplete ones, made on first need.
    std::array<GLuint, 2> emptyTextures_{};
    uint32_t lastUniformLocationId_ = 0;
    // Kept here: hint makes no GL call, but a page reads back what it set.
    GLenum derivativeHint_ = GL_DONT_CARE;
    GLenum mipmapHint_ = GL_DONT_CARE;
    bool viewportSetByGame_ = false;
    bool scissorSetByGame_ = false;
    std::shared_ptr<WebGLObjectList> objects_ = std::make_shared<WebGLObjectList>();
    // Per attribute, the buffer its array reads from (held, as GL keeps it); none once that buffer
    // is deleted, when GL reads the offset as client memory.
    std::vector<WebGLLinkedRef<WebGLBuffer>> attribBuffers_;
};

class WebGLRenderingContext : public WebGLRenderingContextBase {
public:
    static const ScriptTypeTag kTypeTag;
    // Set by the script bindings when they register the class.
    static inline JSClassRef scriptClass = nullptr;

    WebGLRenderingContext();
    ~WebGLRenderingContext() override;
    void createWrapper(JSContextRef ctx) override;

    // A new secondary GL context sharing with the primary one, drawing into the drawing-buffer
    // texture at the canvas's size.
    void attachGLContext() override;

    bool ownsGLContext() const { return ownedGLContext_ != nullptr; }

protected:
    void releaseGLContext() override;

private:
    std::unique_ptr<GLContext> ownedGLContext_;
};

}  // namespace larch
