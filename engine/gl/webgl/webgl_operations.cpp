// The WebGL 1 operations: each attaches and makes current its GL context, makes its GL call and
// keeps the GL state record and the context's bound objects in step.
#include "engine/core/logger.h"
#include "engine/gl/gl_state.h"
#include "engine/gl/pixel_read.h"
#include "engine/gl/webgl/webgl_context.h"
#include "platform/ui/geometry.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace larch {

namespace {

using WebGLRect = platform::ui::BasicRect<GLint>;

// The part of the rectangle inside a drawing buffer of that size; none when nothing is.
std::optional<PixelRect> insideBuffer(const WebGLRect& rect, GLint width, GLint height) {
    // Answers in the drawing buffer's own coordinates, so callers subtract the rectangle's origin
    // to find which texels it covers. A box at (-2, 0) of 10 by 4 over an 8 by 8 buffer gives (0,
    // 0) of 8 by 4.
    return clipPixelRect({rect.origin.x, rect.origin.y, rect.size.width, rect.size.height}, {0, 0, width, height});
}

// GL_NO_ERROR when WebGL 1 takes the texture parameter: one of its four names with one of that
// name's values (a float must be the value exactly).
GLenum webglCheckTexParameter(GLenum target, GLenum pname, double value) {
    // Cube faces are refused here: parameters belong to the whole cube map, not to one face.
    if (target != GL_TEXTURE_2D && target != GL_TEXTURE_CUBE_MAP) return GL_INVALID_ENUM;
    // Compares as doubles, so 9729.0 matches GL_LINEAR (9729) while 9729.5 and NaN match nothing.
    // A value that passes is therefore a whole enum, and the cast to GLenum in texParameterTarget
    // loses nothing.
    const auto oneOf = [value](std::initializer_list<GLenum> values) {
        return std::any_of(values.begin(), values.end(), [value](GLenum v) { return value == static_cast<double>(v); });
    };
    switch (pname) {
        case GL_TEXTURE_MIN_FILTER:
            return oneOf({GL_NEAREST, GL_LINEAR, GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST,
                          GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR_MIPMAP_LINEAR})
                       ? GL_NO_ERROR
                       : GL_INVALID_ENUM;
        // The mipmap filters are for minifying only, so magnifying takes just these two.
        case GL_TEXTURE_MAG_FILTER: return oneOf({GL_NEAREST, GL_LINEAR}) ? GL_NO_ERROR : GL_INVALID_ENUM;
        case GL_TEXTURE_WRAP_S:
        case GL_TEXTURE_WRAP_T:
            return oneOf({GL_REPEAT, GL_CLAMP_TO_EDGE, GL_MIRRORED_REPEAT}) ? GL_NO_ERROR : GL_INVALID_ENUM;
        default: return GL_INVALID_ENUM;
    }
}

// GL_NO_ERROR when WebGL 1 lets a page name an attribute so: at most 256 characters, each of
// GLSL's source set (printing ASCII but " $ ' @ \ `, and the blanks tab to carriage return), not
// one of the names WebGL keeps for itself.
GLenum webglCheckName(std::string_view name) {
    constexpr size_t kMaxNameLength = 256;
    // Counts bytes: 256 pass and 257 do not. An empty name goes through the whole function and
    // comes out as GL_NO_ERROR.
    if (name.size() > kMaxNameLength) return GL_INVALID_VALUE;
    for (const char c : name) {
        // Taken as unsigned so that a byte of 0x80 or more counts as above '~' whether or not the
        // platform's char is signed.
        const auto byte = static_cast<unsigned char>(c);
        const bool blank = byte >= '\t' && byte <= '\r';
        if (!blank && (byte < ' ' || byte > '~' || std::string_view("\"$'@\\`").find(c) != std::string_view::npos))
            return GL_INVALID_VALUE;
    }
    // Only a prefix counts, and case matters: "webgl_x" is refused, "my_webgl_x" is not. The
    // characters are judged first, so "webgl_$" gives INVALID_VALUE rather than INVALID_OPERATION.
    return name.starts_with("webgl_") || name.starts_with("_webgl_") ? GL_INVALID_OPERATION : GL_NO_ERROR;
}

// Asks GL itself for the alignment in force, so that copyTexImage2D can put it back after its own
// uploads. 4 is GL's initial value and is the answer if the query writes nothing.
GLint webglUnpackAlignment() {
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    return alignment;
}

// An index past the program's count of active attributes or uniforms (countName) is INVALID_VALUE
// in WebGL, whatever GL would answer.
// Colours of clearColor and blendColor, clamped as WebGL 1 keeps them.
GLfloat webglUnitClamp(GLfloat value) { return value > 1.0f ? 1.0f : value < 0.0f ? 0.0f : value; }

// WebGL 1 does not blend a constant colour factor with a constant alpha factor.
bool webglConstantFactorsMixed(GLenum src, GLenum dst) {
    const auto colour = [](GLenum f) { return f == GL_CONSTANT_COLOR || f == GL_ONE_MINUS_CONSTANT_COLOR; };
    const auto alpha = [](GLenum f) { return f == GL_CONSTANT_ALPHA || f == GL_ONE_MINUS_CONSTANT_ALPHA; };
    // Refused whichever side each kind is on. Two factors of the same kind go together, such as
    // GL_CONSTANT_COLOR with GL_ONE_MINUS_CONSTANT_COLOR.
    return (colour(src) && alpha(dst)) || (alpha(src) && colour(dst));
}

// The count starts at 0, so program name 0 or a query that writes nothing puts every index out of
// range. The count is known to be positive before it is cast to unsigned. With 3 active uniforms,
// indices 0 to 2 pass and 3 does not.
bool webglActiveIndexInRange(GLuint program, GLenum countName, GLuint index) {
    GLint count = 0;
    if (program != 0) glGetProgramiv(program, countName, &count);
    return count > 0 && index < static_cast<GLuint>(count);
}

}  // namespace

// Sets the flag only when no framebuffer object of the page's is bound, as drawing into one of
// those leaves the screen's pixels alone. Callers run it once a draw or clear has been accepted,
// so a refused call does not set it.
void WebGLRenderingContextBase::markDrawn() {
    if (boundFramebuffer) return;
    if (GLContext* screen = screenGLContext()) screen->drawn = true;
}

// Operations, in WebGL order

void WebGLRenderingContextBase::activeTexture(GLenum unit) {
    if (!makeContextCurrent()) return;
    // The lower bound is tested first, so the subtraction cannot wrap. With 8 units, GL_TEXTURE0 +
    // 7 passes and GL_TEXTURE0 + 8 is INVALID_ENUM.
    if (unit < GL_TEXTURE0 || uint64_t{unit} - GL_TEXTURE0 >= static_cast<uint64_t>(shadow().unitCount)) {
        recordError(GL_INVALID_ENUM);
        return;
    }
    GLState::activeTexture(unit);
}

void WebGLRenderingContextBase::attachShader(WebGLProgram* program, WebGLShader* shader) {
    // Both objects are examined before either is changed, so a foreign shader leaves the program's
    // own list of shaders as it was.
    if (!makeContextCurrent() || refuseForeign(program) || refuseForeign(shader)) return;
    // A failure in the objects' own bookkeeping is only logged. GL is still called as long as both
    // objects are given.
    if (!WebGLProgram::attachShader(program, shader)) LARCH_LOGE("%s attachShader error", "attachShader");
    // A shader deleted while attached elsewhere, or the program in use deleted, is still in GL.
    if (program && shader) GLState::attachShader(program->glName(), shader->glName());
}

void WebGLRenderingContextBase::bindAttribLocation(WebGLProgram* program, GLuint index, std::string_view name) {
    if (!makeContextCurrent() || !program) return;
    // The name's own error code is passed on: INVALID_VALUE for its length or characters,
    // INVALID_OPERATION for a reserved prefix.
    if (const GLenum error = webglCheckName(name); error != GL_NO_ERROR) {
        recordError(error);
        return;
    }
    // A string_view need not end in a null character, and GL reads the name up to one, so it is
    // copied first.
    const std::string text(name);
    GLState::bindAttribLocation(program->name, index, text.c_str());
}

void WebGLRenderingContextBase::bindBuffer(GLenum target, WebGLBuffer* buffer) {
    if (!makeContextCurrent() || (buffer && refuseUnbindable(buffer, buffer->name))) return;
    // Comes before the buffer's target is written, or a call with a bad target would fix the
    // buffer to it for good.
    if (target != GL_ARRAY_BUFFER && target != GL_ELEMENT_ARRAY_BUFFER) {
        recordError(GL_INVALID_ENUM);
        return;
    }
    // A buffer keeps its first target: an element buffer's indices are known only from its own
    // uploads.
    if (buffer && buffer->target != 0 && buffer->target != target) {
        recordError(GL_INVALID_OPERATION);
        return;
    }
    // Zero means not bound yet, and the first accepted bind settles it. A buffer first bound to
    // GL_ARRAY_BUFFER is refused at GL_ELEMENT_ARRAY_BUFFER from then on, but may be bound to its
    // own target again and again.
    if (buffer) buffer->target = target;
    // None lets go: later uploads to the target are refused rather than reaching the old buffer.
    (target == GL_ARRAY_BUFFER ? boundArrayBuffer : boundElementArrayBuffer).reset(buffer);
    // Name 0 unbinds, which matches the empty reference just recorded for the target.
    GLState::bindBuffer(target, buffer ? buffer->name : 0);
}

void WebGLRenderingContextBase::bindFramebuffer(GLenum target, WebGLFramebuffer* framebuffer) {
    if (!makeContextCurrent()) return;
    if (target != GL_FRAMEBUFFER) {
        recordError(GL_INVALID_ENUM);
        return;
    }
    // A deleted framebuffer has no name left: binding it would bind GL's framebuffer 0, not this
    // context's own default.
    if (framebuffer && refuseUnbindable(framebuffer, framebuffer->name)) return;
    // None means the context's own default framebuffer, whose name may be other than 0.
    const GLuint name = framebuffer ? framebuffer->name : defaultFramebuffer;
    // Stays empty for the default framebuffer. markDrawn, framebufferStatus and checkAttachment
    // tell the page's framebuffers from the drawing buffer by this.
    boundFramebuffer.reset(framebuffer);
    GLState::bindFramebuffer(target, name);
    // Comes last, when both the bound object and GL's binding are already the new ones.
    glContext->applyViewport(false);
}

void WebGLRenderingContextBase::bindRenderbuffer(GLenum target, WebGLRenderbuffer* renderbuffer) {
    if (!makeContextCurrent() || target != GL_RENDERBUFFER) return;
    if (renderbuffer && refuseUnbindable(renderbuffer, renderbuffer->name)) return;
    // renderbufferStorage writes its format and size into the object held here, so it has to
    // change together with GL's binding.
    boundRenderbuffer.reset(renderbuffer);
    GLState::bindRenderbuffer(target, renderbuffer ? renderbuffer->name : 0);
}

void WebGLRenderingContextBase::bindTexture(GLenum target, WebGLTexture* texture) {
    if (!makeContextCurrent()) return;
    if (texture && refuseUnbindable(texture, texture->name)) return;
    if (target != GL_TEXTURE_2D && target != GL_TEXTURE_CUBE_MAP) {
        recordError(GL_INVALID_ENUM);
        return;
    }
    // As GL refuses it, before the state record takes it.
    if (texture && texture->bindTarget != 0 && texture->bindTarget != target) {
        recordError(GL_INVALID_OPERATION);
        return;
    }
    // Like a buffer, a texture is fixed to the target of its first bind. framebufferTexture2D
    // reads this too, so a texture that has not been bound to a target cannot be attached.
    if (texture) texture->bindTarget = target;
    const GLuint name = texture ? texture->name : 0;
    if (static_cast<int32_t>(name) < 0)
        LARCH_LOGE("texture id = %d is inValid in %s", static_cast<int32_t>(name), "bindTexture");
    GLState& state = shadow();
    // The record holds the texture object and not just its name. boundTexture gets it back from
    // here for the parameter and mipmap calls, so it must be set on each bind, none included.
    state.setUnitTexture(target, texture);
    // What getParameter reads back on this unit: its wrapper lives as long as this context's.
    if (state.unitTexture(state.activeUnit, target) == texture)
        webglLinkWrapper(*this,
                         webglUnitLinkName(static_cast<size_t>(state.activeUnit),
                                           static_cast<size_t>(GLState::unitSlotIndex(target))),
                         texture);
    GLState::bindTexture(target, name);
    // Draws go through the same cache when there is one, so it has to hear of each change of
    // texture, including to none.
    if (ImageCache* cache = webglImageCache()) cache->setBoundTexture(texture);
}

void WebGLRenderingContextBase::blendColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    // Each part is clamped on its own: 1.5 becomes 1, -0.2 becomes 0, and 0.3 stays.
    if (makeContextCurrent()) glBlendColor(webglUnitClamp(r), webglUnitClamp(g), webglUnitClamp(b), webglUnitClamp(a));
}

void WebGLRenderingContextBase::blendEquation(GLenum mode) {
    // The mode is passed on as it came, so a bad one becomes GL's own error.
    if (makeContextCurrent()) glBlendEquation(mode);
}

void WebGLRenderingContextBase::blendEquationSeparate(GLenum modeRGB, GLenum modeAlpha) {
    if (makeContextCurrent()) glBlendEquationSeparate(modeRGB, modeAlpha);
}

void WebGLRenderingContextBase::blendFunc(GLenum src, GLenum dst) {
    if (!makeContextCurrent()) return;
    // OpenGL ES takes this mix, so it has to be stopped before the call. The state record then
    // keeps the factors that are still in force.
    if (webglConstantFactorsMixed(src, dst)) {
        recordError(GL_INVALID_OPERATION);
        return;
    }
    GLState::blendFunc(src, dst);
}

void WebGLRenderingContextBase::blendFuncSeparate(GLenum srcRGB, GLenum dstRGB, GLenum srcAlpha, GLenum dstAlpha) {
    if (!makeContextCurrent()) return;
    // Only the colour pair is compared. For the alpha channel a constant colour factor and a
    // constant alpha factor both come to the constant's alpha, so mixing them there makes no
    // difference.
    if (webglConstantFactorsMixed(srcRGB, dstRGB)) {
        recordError(GL_INVALID_OPERATION);
        return;
    }
    GLState::blendFuncSeparate(srcRGB, dstRGB, srcAlpha, dstAlpha);
}

GLenum WebGLRenderingContextBase::checkFramebufferStatus(GLenum target) {
    // 0 is no framebuffer status, so a caller can tell a call that was not answered from an
    // incomplete framebuffer.
    if (!makeContextCurrent()) return 0;
    if (target != GL_FRAMEBUFFER) {
        recordError(GL_INVALID_ENUM);
        return 0;
    }
    return framebufferStatus();
}

// Judges in three steps: the drawing buffer counts as complete, then the framebuffer object
// applies WebGL's rules, and only then is GL asked. It records no error itself, as
// checkFramebufferStatus must report a status without causing one.
GLenum WebGLRenderingContextBase::framebufferStatus() const {
    // Also complete when an object is held but GL's recorded binding is the default framebuffer,
    // since that is where drawing then goes.
    if (!boundFramebuffer || shadow().framebuffer == defaultFramebuffer) return GL_FRAMEBUFFER_COMPLETE;
    // Comes before GL's own answer because GL may accept combinations that WebGL refuses.
    if (const GLenum status = boundFramebuffer->webglStatus(); status != GL_FRAMEBUFFER_COMPLETE) return status;
    // GL judges what WebGL's own rules leave: no image at all, formats it cannot draw into.
    return glCheckFramebufferStatus(GL_FRAMEBUFFER);
}

// Answers true when the caller must stop, with the error already recorded. It serves both writing
// to the framebuffer (clear) and reading from it (the two texture copies).
bool WebGLRenderingContextBase::refuseIncompleteFramebuffer() {
    if (framebufferStatus() == GL_FRAMEBUFFER_COMPLETE) return false;
    recordError(GL_INVALID_FRAMEBUFFER_OPERATION);
    return true;
}

void WebGLRenderingContextBase::clear(GLbitfield mask) {
    // The refusal has to come before markDrawn, or a clear that did nothing would count as a drawn
    // screen.
    if (!makeContextCurrent() || refuseIncompleteFramebuffer()) return;
    markDrawn();
    GLState::clear(mask);
}

void WebGLRenderingContextBase::clearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    if (makeContextCurrent())
        GLState::clearColor(webglUnitClamp(r), webglUnitClamp(g), webglUnitClamp(b), webglUnitClamp(a));
}

void WebGLRenderingContextBase::clearDepth(GLfloat depth) {
    if (!makeContextCurrent()) return;
    clearDepthValue = depth;
    glClearDepthf(depth);
}

void WebGLRenderingContextBase::clearStencil(GLint s) {
    if (!makeContextCurrent()) return;
    clearStencilValue = s;
    glClearStencil(s);
}

void WebGLRenderingContextBase::colorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a) {
    if (makeContextCurrent()) GLState::colorMask(r, g, b, a);
}

void WebGLRenderingContextBase::compileShader(WebGLShader* shader) {
    // No shader is quietly ignored. The outcome is not looked at here; getShaderInfoLog fetches
    // what the compiler said.
    if (makeContextCurrent() && shader) GLState::compileShader(shader->name);
}

// Works in two stages: the checks and the copy itself, then a pass that blanks the texels whose
// source pixels lay outside the drawing buffer. A copy from a page's framebuffer, or from wholly
// inside the drawing buffer, ends after the first stage.
void WebGLRenderingContextBase::copyTexImage2D(GLenum target, GLint level, GLenum internalformat, GLint x, GLint y,
                                               GLsizei width, GLsizei height, GLint border) {
    if (!makeContextCurrent()) return;
    WebGLTexture* texture = uploadTexture(target);
    if (!texture) return;
    const WebGLRect rect{x, y, width, height};
    if (checkTexImageSize(target, level, width, height) != GL_NO_ERROR) {
        recordError(GL_INVALID_VALUE);
        return;
    }
    // The framebuffer is the source of the copy, so it must be complete before storage is reserved
    // for the result.
    if (refuseIncompleteFramebuffer()) return;
    // Comes before the GL call, so that a refusal leaves GL's texture level untouched. The copy
    // has no type argument of its own, so its texels are counted as unsigned bytes, the same type
    // the blanking below uses.
    if (!reserveTextureStorage(*texture, target, level, width, height, internalformat, GL_UNSIGNED_BYTE)) return;
    glCopyTexImage2D(target, level, internalformat, x, y, width, height, border);
    // Texels whose pixels lie outside the drawing buffer are transparent black, as a browser gives
    // them; GL leaves them undefined (old texels, often). A framebuffer of the game's is left to GL.
    if (shadow().framebuffer != defaultFramebuffer) return;
    // With nothing inside, every row below is blanked whole; with everything inside, there is
    // nothing to blank.
    const std::optional<PixelRect> inside = insideBuffer(rect, canvasWidth, canvasHeight);
    if (inside && inside->width == rect.size.width && inside->height == rect.size.height) return;
    // If the copy failed, the level may not have the size the blanking relies on, so it stops
    // here. Reading the error also takes it out of GL, so it is handed to recordError or the page
    // would not see it.
    if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
        recordError(error);
        return;
    }
    // One full row, used again for each piece. Four bytes a texel is the most an unsigned byte
    // format of WebGL 1 needs: 100 texels take 400 bytes, and narrower formats read only the
    // start.
    const std::vector<uint8_t> zeros(static_cast<size_t>(rect.size.width) * 4);
    const GLint alignment = webglUnpackAlignment();
    // With an alignment of 1 rows have no padding, so the page's own setting has no bearing on
    // these uploads. Nothing between here and the restoring call returns early; a new exit would
    // have to restore it too.
    GLState::pixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const auto zero = [&](GLint column, GLint row, GLsizei count) {
        // A count of 0 is usual: it means the row has nothing to blank on that side.
        if (count > 0)
            glTexSubImage2D(target, level, column, row, count, 1, internalformat, GL_UNSIGNED_BYTE, zeros.data());
    };
    for (GLint row = 0; row < rect.size.height; ++row) {
        // Rows count from the rectangle's lower edge, so the buffer's part is shifted by the
        // origin. For a box at (-2, -1) of 6 by 4 over an 8 by 8 buffer, the inside part is (0, 0)
        // of 4 by 3: row 0 is blanked whole, and rows 1 to 3 go on to the column step.
        if (!inside || row < inside->y - rect.origin.y || row >= inside->y - rect.origin.y + inside->height) {
            zero(0, row, rect.size.width);
            continue;
        }
        // In the same example left is 0 - (-2) = 2 and right is 2 + 4 = 6. Columns 0 and 1 are
        // blanked, columns 2 to 5 keep their copied pixels, and 6 - 6 = 0 texels remain on the
        // right.
        const auto left = static_cast<GLint>(inside->x - rect.origin.x);
        const auto right = static_cast<GLint>(left + inside->width);
        zero(0, row, left);
        zero(right, row, rect.size.width - right);
    }
    // Puts back the value read before the blanking, so the page's later uploads are unpacked as it
    // asked.
    GLState::pixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}

void WebGLRenderingContextBase::copyTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x,
                                                  GLint y, GLsizei width, GLsizei height) {
    // The texture is only asked for to be sure there is one. The copy changes texels of an
    // existing level, so unlike copyTexImage2D it reserves no storage.
    if (!makeContextCurrent() || !uploadTexture(target)) return;
    WebGLRect rect{x, y, width, height};
    // Judges the rectangle as the page gave it, before the clipping. Otherwise a box too large for
    // the texture could pass once cut down to the drawing buffer.
    if (checkTexSubImageRect(target, level, xoffset, yoffset, width, height) != GL_NO_ERROR) {
        recordError(GL_INVALID_VALUE);
        return;
    }
    if (refuseIncompleteFramebuffer()) return;
    // Only the part inside the drawing buffer is copied; the other texels stay as they were.
    if (shadow().framebuffer == defaultFramebuffer) {
        const std::optional<PixelRect> inside = insideBuffer(rect, canvasWidth, canvasHeight);
        // A box wholly outside is a valid call that changes nothing, so no error is recorded.
        if (!inside) return;
        // The destination moves by as much as the source's corner did, so each pixel lands on the
        // texel it would have had unclipped. With x = -3, xoffset = 5 and width = 10 on a wide
        // enough buffer, pixels 0 to 6 go to texels 8 to 14.
        xoffset += static_cast<GLint>(inside->x - rect.origin.x);
        yoffset += static_cast<GLint>(inside->y - rect.origin.y);
        rect = {static_cast<GLint>(inside->x), static_cast<GLint>(inside->y), static_cast<GLint>(inside->width),
                static_cast<GLint>(inside->height)};
    }
    GLState::copyTexSubImage2D(target, level, xoffset, yoffset, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
}

void WebGLRenderingContextBase::cullFace(GLenum mode) {
    if (makeContextCurrent()) GLState::cullFace(mode);
}

void WebGLRenderingContextBase::depthFunc(GLenum func) {
    if (makeContextCurrent()) glDepthFunc(func);
}

void WebGLRenderingContextBase::depthMask(GLboolean flag) {
    if (!makeContextCurrent()) return;
    // Any value but GL_FALSE counts as on, which is also how GL reads the flag.
    depthMaskValue = flag != GL_FALSE;
    glDepthMask(flag);
}

void WebGLRenderingContextBase::depthRange(GLfloat zNear, GLfloat zFar) {
    if (!makeContextCurrent()) return;
    // WebGL 1 keeps the range in order.
    if (zNear > zFar) {
        // Equal ends are in order: (0.5, 0.5) goes through, while (0.8, 0.2) is refused and the
        // range in force stays.
        recordError(GL_INVALID_OPERATION);
        return;
    }
    glDepthRangef(zNear, zFar);
}

void WebGLRenderingContextBase::detachShader(WebGLProgram* program, WebGLShader* shader) {
    if (!makeContextCurrent() || refuseForeign(program) || refuseForeign(shader)) return;
    // Taken first: a deleted shader's name goes with its last detachment.
    const GLuint programName = program ? program->glName() : 0;
    const GLuint shaderName = shader ? shader->glName() : 0;
    if (!WebGLProgram::detachShader(program, shader)) LARCH_LOGE("%s detachShader error", "detachShader");
    // GL needs a real name for both, so with either object missing there is nothing to detach.
    if (program && shader) glDetachShader(programName, shaderName);
}

void WebGLRenderingContextBase::disable(GLenum cap) {
    if (makeContextCurrent()) GLState::disable(cap);
}

void WebGLRenderingContextBase::disableVertexAttribArray(GLuint index) {
    if (makeContextCurrent()) GLState::disableVertexAttribArray(index);
}

void WebGLRenderingContextBase::drawArrays(GLenum mode, GLint first, GLsizei count) {
    if (!makeContextCurrent()) return;
    // Validation comes before any texture is swapped, so a refused draw has nothing to restore.
    if (const GLenum error = validateDrawArrays(mode, first, count); error != GL_NO_ERROR) {
        recordError(error);
        return;
    }
    // Textures that WebGL does not call complete are swapped out for this one draw. The returned
    // list is needed to undo it, and restoreTextures must run on each path after this point, or
    // later calls would find the page's textures missing.
    const std::vector<TextureSwap> swaps = hideIncompleteTextures();
    // When there is an image cache it takes over the whole draw; GLState is used only without one,
    // so the draw is issued once.
    if (ImageCache* cache = webglImageCache()) {
        cache->drawArrays(mode, first, count);
    } else {
        GLState::drawArrays(mode, first, count);
    }
    restoreTextures(swaps);
    markDrawn();
}

void WebGLRenderingContextBase::drawElements(GLenum mode, GLsizei count, GLenum type, GLintptr offset) {
    if (!makeContextCurrent()) return;
    if (const GLenum error = validateDrawElements(mode, count, type, offset); error != GL_NO_ERROR) {
        recordError(error);
        return;
    }
    // The offset counts bytes into the bound element array buffer, and GL takes it in the form of
    // a pointer. It is not an address to read from.
    const void* pointer = reinterpret_cast<const void*>(offset);
    // The same order as in drawArrays: swap, draw, restore, then mark the screen as drawn.
    const std::vector<TextureSwap> swaps = hideIncompleteTextures();
    if (ImageCache* cache = webglImageCache()) {
        cache->drawElements(mode, count, type, pointer);
    } else {
        GLState::drawElements(mode, count, type, pointer);
    }
    restoreTextures(swaps);
    markDrawn();
}

void WebGLRenderingContextBase::enable(GLenum cap) {
    if (makeContextCurrent()) GLState::enable(cap);
}

void WebGLRenderingContextBase::enableVertexAttribArray(GLuint index) {
    if (makeContextCurrent()) GLState::enableVertexAttribArray(index);
}

void WebGLRenderingContextBase::finish() {
    // Sends GL's queued commands on without waiting for them to be carried out, just as flush
    // does.
    if (makeContextCurrent()) glFlush();
}

void WebGLRenderingContextBase::flush() {
    if (makeContextCurrent()) glFlush();
}

// Returns the error rather than recording it, so that the two attaching calls can add their own
// tests and record a single error. GL_NO_ERROR also promises that boundFramebuffer is set, which
// both rely on when they call attach.
GLenum WebGLRenderingContextBase::checkAttachment(GLenum target, GLenum attachment) const {
    if (target != GL_FRAMEBUFFER || !WebGLFramebuffer::isAttachmentPoint(attachment)) return GL_INVALID_ENUM;
    // The drawing buffer's attachments are no page's to change.
    if (!boundFramebuffer || shadow().framebuffer != boundFramebuffer->name) return GL_INVALID_OPERATION;
    return GL_NO_ERROR;
}

void WebGLRenderingContextBase::framebufferRenderbuffer(GLenum target, GLenum attachment, GLenum renderbuffertarget,
                                                        WebGLRenderbuffer* renderbuffer) {
    if (!makeContextCurrent() || refuseForeign(renderbuffer)) return;
    // Each later test runs only while no error has been found, so the page gets the first one and
    // nothing is changed before all have passed.
    GLenum error = checkAttachment(target, attachment);
    if (error == GL_NO_ERROR && renderbuffertarget != GL_RENDERBUFFER) error = GL_INVALID_ENUM;
    // A deleted renderbuffer has name 0, which GL would take as a detachment while the framebuffer
    // object recorded an attachment.
    if (error == GL_NO_ERROR && renderbuffer && renderbuffer->name == 0) error = GL_INVALID_OPERATION;
    if (error != GL_NO_ERROR) {
        recordError(error);
        return;
    }
    // None detaches.
    framebufferRenderbufferId(target, attachment, renderbuffertarget, renderbuffer ? renderbuffer->name : 0);
    // Keeps the object's own list in step with GL, as framebufferStatus asks the object before it
    // asks GL. It records the point the page named, so a depth-stencil attachment stays one entry
    // here though GL got two.
    boundFramebuffer->attach(attachment, renderbuffer);
}

// Takes a bare GL name, 0 to detach, and leaves the framebuffer object's list to the caller. The
// unnamed argument is ignored, as the target passed to GL is GL_RENDERBUFFER in each case.
void WebGLRenderingContextBase::framebufferRenderbufferId(GLenum target, GLenum attachment, GLenum,
                                                          GLuint renderbuffer) {
    if (!makeContextCurrent() || shadow().framebuffer == 0) return;
    if (attachment != kDepthStencilAttachment) {
        GLState::framebufferRenderbuffer(target, attachment, GL_RENDERBUFFER, renderbuffer);
        return;
    }
    // GL without that point takes the one renderbuffer at both.
    GLState::framebufferRenderbuffer(target, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffer);
    // The stencil point has to follow the depth point on detaching too, or the old renderbuffer
    // would stay attached for stencil.
    GLState::framebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, renderbuffer);
}

void WebGLRenderingContextBase::framebufferTexture2D(GLenum target, GLenum attachment, GLenum textarget,
                                                     WebGLTexture* texture, GLint level) {
    if (!makeContextCurrent() || refuseForeign(texture)) return;
    // The six face constants are consecutive in GL, so a range test covers them all.
    const bool cubeFace = textarget >= GL_TEXTURE_CUBE_MAP_POSITIVE_X && textarget <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z;
    GLenum error = checkAttachment(target, attachment);
    if (error == GL_NO_ERROR && textarget != GL_TEXTURE_2D && !cubeFace) error = GL_INVALID_ENUM;
    // WebGL 1 attaches level 0 only.
    if (error == GL_NO_ERROR && level != 0) error = GL_INVALID_VALUE;
    // A deleted texture, or one of the other target (or none yet), is refused, as GL refuses it.
    if (error == GL_NO_ERROR && texture &&
        (texture->name == 0 || texture->bindTarget != (cubeFace ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D)))
        error = GL_INVALID_OPERATION;
    // Nothing has been changed up to here, so a refused call leaves the earlier attachment in
    // place both in GL and in the object.
    if (error != GL_NO_ERROR) {
        recordError(error);
        return;
    }
    // None detaches.
    const GLuint name = texture ? texture->name : 0;
    // A depth-stencil texture is set at both points, as framebufferRenderbufferId does for a
    // renderbuffer.
    if (attachment == kDepthStencilAttachment) {
        GLState::framebufferTexture2D(target, GL_DEPTH_ATTACHMENT, textarget, name, level);
        GLState::framebufferTexture2D(target, GL_STENCIL_ATTACHMENT, textarget, name, level);
    } else {
        GLState::framebufferTexture2D(target, attachment, textarget, name, level);
    }
    // The object is told after GL and under the page's own attachment point, so that webglStatus
    // judges what is now attached.
    boundFramebuffer->attach(attachment, texture);
}

void WebGLRenderingContextBase::frontFace(GLenum mode) {
    if (makeContextCurrent()) GLState::frontFace(mode);
}

void WebGLRenderingContextBase::generateMipmap(GLenum target) {
    if (!makeContextCurrent()) return;
    if (target != GL_TEXTURE_2D && target != GL_TEXTURE_CUBE_MAP) {
        recordError(GL_INVALID_ENUM);
        return;
    }
    // WebGL 1 has no mipmaps for a texture whose size is not a power of two, whatever GL allows.
    WebGLTexture* texture = boundTexture(target);
    // boundTexture gives none for an empty unit and for a deleted texture alike, so both end in
    // the same error.
    if (!texture || texture->nonPowerOfTwo()) {
        recordError(GL_INVALID_OPERATION);
        return;
    }
    // The further levels need storage as well. It is reserved before GL is called, so a refusal
    // leaves the texture without new levels.
    if (!reserveMipmapStorage(*texture, target)) return;
    GLState::generateMipmap(target);
}

// The queries of a program or shader go on while one deleted in use lives (glName).
bool WebGLRenderingContextBase::getActiveAttrib(WebGLProgram* program, GLuint index, GLActiveInfo& info) {
    // Without a program the answer is false with no error recorded for it, and info is not
    // written.
    if (!makeContextCurrent() || !program) return false;
    // Tested against the count first, so GLState is asked only about an index that exists.
    if (!webglActiveIndexInRange(program->glName(), GL_ACTIVE_ATTRIBUTES, index)) {
        recordError(GL_INVALID_VALUE);
        return false;
    }
    return GLState::getActiveAttrib(program->glName(), index, info);
}

bool WebGLRenderingContextBase::getActiveUniform(WebGLProgram* program, GLuint index, GLActiveInfo& info) {
    if (!makeContextCurrent() || !program) return false;
    if (!webglActiveIndexInRange(program->glName(), GL_ACTIVE_UNIFORMS, index)) {
        recordError(GL_INVALID_VALUE);
        return false;
    }
    return GLState::getActiveUniform(program->glName(), index, info);
}

GLint WebGLRenderingContextBase::getAttribLocation(WebGLProgram* program, std::string_view name) {
    // -1 is also what GL answers for a name that is no active attribute, so callers need only one
    // test.
    if (!makeContextCurrent() || !program) return -1;
    const std::string text(name);
    return glGetAttribLocation(program->glName(), text.c_str());
}

std::string WebGLRenderingContextBase::getProgramInfoLog(WebGLProgram* program) {
    if (!makeContextCurrent() || !program) return {};
    // A log kept by the program object itself takes the place of GL's, and GL is then not asked.
    if (!program->refusedLinkLog().empty()) return program->refusedLinkLog();
    return GLState::getProgramInfoLog(program->glName());
}

std::string WebGLRenderingContextBase::getShaderInfoLog(WebGLShader* shader) {
    if (!makeContextCurrent() || !shader) return {};
    return GLState::getShaderInfoLog(shader->glName());
}

WebGLPrecisionFormat WebGLRenderingContextBase::getShaderPrecisionFormat(GLenum shadertype, GLenum precisiontype) {
    WebGLPrecisionFormat format;
    if (!makeContextCurrent()) return format;
    // GL writes nothing here for an enum it refuses, so the range then comes back as 0 and 0.
    GLint range[2] = {0, 0};
    glGetShaderPrecisionFormat(shadertype, precisiontype, range, &format.precision);
    format.rangeMin = range[0];
    format.rangeMax = range[1];
    return format;
}

int64_t WebGLRenderingContextBase::getVertexAttribOffset(GLuint index, GLenum pname) {
    void* pointer = nullptr;
    if (makeContextCurrent()) glGetVertexAttribPointerv(index, pname, &pointer);
    // For an attribute fed from a buffer, the pointer GL returns is the byte offset given when it
    // was set, such as 12. It stays null, and so 0, when the context cannot be made current.
    return static_cast<int64_t>(reinterpret_cast<intptr_t>(pointer));
}

void WebGLRenderingContextBase::hint(GLenum target, GLenum mode) {
    // The hint is checked and remembered but not sent to GL from here. Each of the two targets has
    // its own member, so setting one leaves the other.
    if (!makeContextCurrent()) return;
    // The derivative hint is a target once the page has enabled OES_standard_derivatives.
    const bool derivative = target == kFragmentShaderDerivativeHint &&
                            extensionEnabled(WebGLExtensionRegistry::kStandardDerivatives);
    if ((target != GL_GENERATE_MIPMAP_HINT && !derivative) ||
        (mode != GL_FASTEST && mode != GL_NICEST && mode != GL_DONT_CARE)) {
        recordError(GL_INVALID_ENUM);
        return;
    }
    (derivative ? derivativeHint_ : mipmapHint_) = mode;
}

// The tests run from left to right, so GL is asked only with its context current and an object of
// this context. A deleted buffer has name 0, for which GL answers false.
bool WebGLRenderingContextBase::isBuffer(WebGLBuffer* buffer) {
    // Another context's object is not one of this context's, whatever GL's shared names say.
    return makeContextCurrent() && buffer && buffer->madeBy(*this) && glIsBuffer(buffer->name);
}

bool WebGLRenderingContextBase::isFramebuffer(WebGLFramebuffer* framebuffer) {
    return makeContextCurrent() && framebuffer && framebuffer->madeBy(*this) && glIsFramebuffer(framebuffer->name);
}

// A program deleted while in use, or a shader while attached, is one still: GL keeps it until let go.
bool WebGLRenderingContextBase::isProgram(WebGLProgram* program) {
    return makeContextCurrent() && program && program->madeBy(*this) && glIsProgram(program->glName());
}

bool WebGLRenderingContextBase::isRenderbuffer(WebGLRenderbuffer* renderbuffer) {
    return makeContextCurrent() && renderbuffer && renderbuffer->madeBy(*this) && glIsRenderbuffer(renderbuffer->name);
}

bool WebGLRenderingContextBase::isShader(WebGLShader* shader) {
    return makeContextCurrent() && shader && shader->madeBy(*this) && glIsShader(shader->glName());
}

bool WebGLRenderingContextBase::isTexture(WebGLTexture* texture) {
    return makeContextCurrent() && texture && texture->madeBy(*this) && glIsTexture(texture->name);
}

bool WebGLRenderingContextBase::isEnabled(GLenum cap) { return makeContextCurrent() && glIsEnabled(cap); }

void WebGLRenderingContextBase::lineWidth(GLfloat width) {
    if (makeContextCurrent()) glLineWidth(width);
}

void WebGLRenderingContextBase::linkProgram(WebGLProgram* program) {
    if (!makeContextCurrent() || !program || refuseForeign(program)) return;
    // Locations belong to one link of the program: after another, the same uniform may have a
    // different one. They are dropped whether or not the new link succeeds.
    program->forgetUniformLocations();
    GLState::linkProgram(program->name);
    // Must follow the link, since it takes note of that link. useProgram later relies on the
    // program's linked() answer.
    program->noteLink();
}

// The two alignments are GL's own and go to GL as well as to the record. The other three names are
// WebGL's, which GL does not know, so they are only kept here.
void WebGLRenderingContextBase::pixelStorei(GLenum pname, GLint param) {
    if (!makeContextCurrent()) return;
    switch (pname) {
        case GL_PACK_ALIGNMENT:
        case GL_UNPACK_ALIGNMENT:
            // The only row alignments GL takes. Anything else, 0 and 3 included, is refused before
            // it can reach the record.
            if (param == 1 || param == 2 || param == 4 || param == 8) {
                GLState::pixelStorei(pname, param);
                // Uploads that need other rows for a while put back the recorded value.
                (pname == GL_UNPACK_ALIGNMENT ? shadow().unpackAlignment : shadow().packAlignment) = param;
            } else {
                recordError(GL_INVALID_VALUE);
            }
            break;
        // Any value but 0 turns flipping on. The same goes for premultiplying below, so neither
        // can be given a bad value.
        case kUnpackFlipY: shadow().unpackFlipY = param != 0; break;
        case kUnpackPremultiplyAlpha: unpackPremultiplyAlpha = param != 0; break;
        case kUnpackColorspaceConversion:
            // Uploads convert no colour space either way; the value is kept for getParameter.
            if (param == GL_NONE || static_cast<GLenum>(param) == kBrowserDefaultWebGL) {
                unpackColorspaceConversion = static_cast<GLenum>(param);
            } else {
                recordError(GL_INVALID_VALUE);
            }
            break;
        default: recordError(GL_INVALID_ENUM); break;
    }
}

void WebGLRenderingContextBase::polygonOffset(GLfloat factor, GLfloat units) {
    if (makeContextCurrent()) glPolygonOffset(factor, units);
}

void WebGLRenderingContextBase::renderbufferStorage(GLenum target, GLenum internalformat, GLsizei width,
                                                    GLsizei height) {
    if (!makeContextCurrent()) return;
    // Formats outside this list are refused here even where GL itself would take them.
    const bool webglFormat = internalformat == GL_RGBA4 || internalformat == GL_RGB5_A1 || internalformat == GL_RGB565 ||
                             internalformat == GL_DEPTH_COMPONENT16 || internalformat == kDepthComponent24 ||
                             internalformat == GL_STENCIL_INDEX8 || internalformat == kDepthStencil;
    if (target != GL_RENDERBUFFER || !webglFormat) {
        recordError(GL_INVALID_ENUM);
        return;
    }
    // Sizes of 0 and of exactly the maximum pass. The test comes before the storage is reserved,
    // so the reservation sees only sizes in range.
    if (width < 0 || height < 0 || width > maxRenderbufferSize || height > maxRenderbufferSize) {
        recordError(GL_INVALID_VALUE);
        return;
    }
    if (internalformat == kDepthStencil && !extensionRegistry().hasGLExtension("GL_OES_packed_depth_stencil")) return;
    // As with textures, a refused reservation leaves both GL's renderbuffer and the recorded
    // format and size as they were.
    if (!reserveRenderbufferStorage(internalformat, width, height)) return;
    // GL wants a sized format, so WebGL's depth-stencil format is exchanged for the 24 and 8 bit
    // one. The object below keeps the format the page asked for.
    GLState::renderbufferStorage(target, internalformat == kDepthStencil ? kDepth24Stencil8 : internalformat, width,
                                 height);
    if (!boundRenderbuffer) return;
    boundRenderbuffer->internalFormat = internalformat;
    boundRenderbuffer->width = width;
    boundRenderbuffer->height = height;
}

void WebGLRenderingContextBase::sampleCoverage(GLfloat value, GLboolean invert) {
    if (makeContextCurrent()) glSampleCoverage(value, invert);
}

void WebGLRenderingContextBase::scissor(GLint x, GLint y, GLsizei width, GLsizei height) {
    if (!makeContextCurrent()) return;
    // A refused box leaves the one in force, so nothing of it is kept to be applied again later.
    if (width < 0 || height < 0) {
        recordError(GL_INVALID_VALUE);
        return;
    }
    // The flag, the kept box and GL's box change together, and only for an accepted call. A width
    // or height of 0 is accepted.
    scissorSetByGame_ = true;
    scissorRect = {x, y, width, height};
    GLState::scissor(x, y, width, height);
}

void WebGLRenderingContextBase::shaderSource(WebGLShader* shader, std::string_view source) {
    if (!makeContextCurrent() || !shader || refuseForeign(shader)) return;
    // Keeps the source exactly as the page gave it, separately from the text handed to GL.
    shader->source.assign(source);
    const GLchar* text = source.data();
    // The length is passed because a string_view need not end in a null character; without it GL
    // would read on until it met one.
    const GLint length = static_cast<GLint>(source.size());
    glShaderSource(shader->name, 1, &text, &length);
}

void WebGLRenderingContextBase::stencilFunc(GLenum func, GLint ref, GLuint mask) {
    if (makeContextCurrent()) GLState::stencilFunc(func, ref, mask);
}

void WebGLRenderingContextBase::stencilFuncSeparate(GLenum face, GLenum func, GLint ref, GLuint mask) {
    if (!makeContextCurrent()) return;
    glStencilFuncSeparate(face, func, ref, mask);
    // The call above went straight to GL, so the record has to be told separately, or it would
    // still hold the values from before.
    shadow().recordStencilFuncSeparate(face, func, ref, mask);
}

void WebGLRenderingContextBase::stencilMask(GLuint mask) {
    if (makeContextCurrent()) GLState::stencilMask(mask);
}

void WebGLRenderingContextBase::stencilMaskSeparate(GLenum face, GLuint mask) {
    if (makeContextCurrent()) GLState::stencilMaskSeparate(face, mask);
}

void WebGLRenderingContextBase::stencilOp(GLenum fail, GLenum zfail, GLenum zpass) {
    if (makeContextCurrent()) GLState::stencilOp(fail, zfail, zpass);
}

void WebGLRenderingContextBase::stencilOpSeparate(GLenum face, GLenum fail, GLenum zfail, GLenum zpass) {
    if (!makeContextCurrent()) return;
    glStencilOpSeparate(face, fail, zfail, zpass);
    // Told separately for the same reason as in stencilFuncSeparate: the GL call does not go
    // through GLState.
    shadow().recordStencilOpSeparate(face, fail, zfail, zpass);
}

// The shared front half of texParameterf and texParameteri: it checks the call, records the value
// on the texture and returns it. On none the caller must not call GL, and a refused parameter or
// missing texture has had its error recorded.
WebGLTexture* WebGLRenderingContextBase::texParameterTarget(GLenum target, GLenum pname, double value) {
    if (!makeContextCurrent()) return nullptr;
    if (const GLenum error = webglCheckTexParameter(target, pname, value); error != GL_NO_ERROR) {
        recordError(error);
        return nullptr;
    }
    // The target is known to be one of the two texture targets by now, so the lookup is for the
    // active unit's 2D or cube texture.
    WebGLTexture* texture = boundTexture(target);
    if (!texture) {
        recordError(GL_INVALID_OPERATION);
        return nullptr;
    }
    // What a draw reads to judge the texture complete as WebGL does.
    const auto value32 = static_cast<GLenum>(value);
    // At most one of these four matches. The filter and wrap values are kept apart because
    // completeness depends on both.
    if (pname == GL_TEXTURE_MIN_FILTER) texture->minFilter = value32;
    if (pname == GL_TEXTURE_MAG_FILTER) texture->magFilter = value32;
    if (pname == GL_TEXTURE_WRAP_S) texture->wrapS = value32;
    if (pname == GL_TEXTURE_WRAP_T) texture->wrapT = value32;
    return texture;
}

void WebGLRenderingContextBase::texParameterf(GLenum target, GLenum pname, GLfloat param) {
    // A float turns into a double without loss, so the exact comparison judges the very value the
    // page gave.
    if (texParameterTarget(target, pname, param)) glTexParameterf(target, pname, param);
}

void WebGLRenderingContextBase::texParameteri(GLenum target, GLenum pname, GLint param) {
    if (texParameterTarget(target, pname, param)) GLState::texParameteri(target, pname, param);
}

// Looks up the active unit in the state record without asking GL. It records no error for a
// missing texture, which is left to the caller.
WebGLTexture* WebGLRenderingContextBase::boundTexture(GLenum target) const {
    // A face stands for the cube map it belongs to: GL_TEXTURE_CUBE_MAP_NEGATIVE_Y looks in the
    // unit's GL_TEXTURE_CUBE_MAP slot.
    const bool cubeFace = target >= GL_TEXTURE_CUBE_MAP_POSITIVE_X && target <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z;
    ScriptObject* bound = shadow().unitTexture(shadow().activeUnit, cubeFace ? GL_TEXTURE_CUBE_MAP : target);
    WebGLTexture* texture = bound ? bound->as<WebGLTexture>() : nullptr;
    // A deleted texture may still be in the record, but its name is 0. It counts as none, so
    // callers do not work on GL's texture 0 in its place.
    return texture && texture->name != 0 ? texture : nullptr;
}

void WebGLRenderingContextBase::useProgram(WebGLProgram* program) {
    if (!makeContextCurrent()) return;
    if (program && refuseUnbindable(program, program->name)) return;
    // As GL refuses it, before the shadow and the context record it.
    if (program && !program->linked()) {
        recordError(GL_INVALID_OPERATION);
        return;
    }
    // GL switches first. It keeps a deleted program alive while that program is in use, so the old
    // one can be let go only after this call.
    GLState::useProgram(program ? program->name : 0);
    // Using the same program again must not release it, hence the comparison. Passing none does
    // release the old one. The call comes before the reset, while currentProgram still holds the
    // object.
    if (currentProgram && currentProgram.get() != program) currentProgram->noLongerInUse();
    currentProgram.reset(program);
}

void WebGLRenderingContextBase::validateProgram(WebGLProgram* program) {
    // The result stays in GL, where getProgramInfoLog can read the text of it.
    if (makeContextCurrent() && program) glValidateProgram(program->name);
}

void WebGLRenderingContextBase::vertexAttrib1f(GLuint index, GLfloat x) {
    // GL fills in the parts not given: y and z become 0 and w becomes 1.
    if (makeContextCurrent()) glVertexAttrib1f(index, x);
}
void WebGLRenderingContextBase::vertexAttrib2f(GLuint index, GLfloat x, GLfloat y) {
    if (makeContextCurrent()) glVertexAttrib2f(index, x, y);
}
void WebGLRenderingContextBase::vertexAttrib3f(GLuint index, GLfloat x, GLfloat y, GLfloat z) {
    if (makeContextCurrent()) glVertexAttrib3f(index, x, y, z);
}
void WebGLRenderingContextBase::vertexAttrib4f(GLuint index, GLfloat x, GLfloat y, GLfloat z, GLfloat w) {
    if (makeContextCurrent()) glVertexAttrib4f(index, x, y, z, w);
}
// GL is given only a pointer and reads as many floats as the call's name says, so a short array
// has to be stopped here. For a size of 4, a length of 3 is INVALID_VALUE, while 6 passes and the
// last two are ignored.
bool WebGLRenderingContextBase::attribVectorFits(size_t length, size_t size) {
    if (length >= size) return true;
    recordError(GL_INVALID_VALUE);
    return false;
}
void WebGLRenderingContextBase::vertexAttrib1fv(GLuint index, std::span<const GLfloat> data) {
    // The length is tested only once the context is current, so a call dropped for want of a
    // context does not record a length error. The three below do the same.
    if (makeContextCurrent() && attribVectorFits(data.size(), 1)) glVertexAttrib1fv(index, data.data());
}
void WebGLRenderingContextBase::vertexAttrib2fv(GLuint index, std::span<const GLfloat> data) {
    if (makeContextCurrent() && attribVectorFits(data.size(), 2)) glVertexAttrib2fv(index, data.data());
}
void WebGLRenderingContextBase::vertexAttrib3fv(GLuint index, std::span<const GLfloat> data) {
    if (makeContextCurrent() && attribVectorFits(data.size(), 3)) glVertexAttrib3fv(index, data.data());
}
void WebGLRenderingContextBase::vertexAttrib4fv(GLuint index, std::span<const GLfloat> data) {
    if (makeContextCurrent() && attribVectorFits(data.size(), 4)) glVertexAttrib4fv(index, data.data());
}

void WebGLRenderingContextBase::viewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    if (!makeContextCurrent()) return;
    // A refused box leaves the one in force, so nothing of it is kept to be applied again later.
    if (width < 0 || height < 0) {
        recordError(GL_INVALID_VALUE);
        return;
    }
    // As GL clamps it, so that the box kept and answered is the one in force.
    width = std::min(width, maxViewportDims[0]);
    // With limits of 4096, a box of 5000 by 300 is kept and applied as 4096 by 300. The origin is
    // not clamped.
    height = std::min(height, maxViewportDims[1]);
    // As in scissor, the flag, the kept box and GL's box are set together, after the refusals and
    // with the clamped size.
    viewportSetByGame_ = true;
    viewportRect = {x, y, width, height};
    GLState::viewport(x, y, width, height);
}

}  // namespace larch
