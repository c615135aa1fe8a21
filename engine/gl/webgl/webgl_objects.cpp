// WebGL object records: creation through a context, a program's shader slots, and destruction
// (which deletes a GL name that is still live).
#include "engine/gl/webgl/webgl_objects.h"

#include "engine/core/native_context.h"
#include "engine/core/script/js_string.h"
#include "engine/gl/gl_context.h"
#include "engine/gl/gl_state.h"
#include "engine/gl/webgl/webgl_context.h"
#include "platform/gles/gles.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace larch {

// Keeps the records behind WebGL objects in step with what GL holds. A create function makes the
// context current, gives up if it is lost, then builds a record, enters it in the context's object
// list and asks GL for a name. That name goes back through deleteGLName, in the GL context it came
// from, when the context is lost or the record is destroyed. Framebuffers and programs also count
// their holds on images and shaders, because GL keeps a deleted object while something still has
// it attached; the last hold to end settles the storage or the lingering name.
const ScriptTypeTag WebGLBuffer::kTypeTag{"WebGLBuffer", &ScriptObject::kTypeTag};
const ScriptTypeTag WebGLFramebuffer::kTypeTag{"WebGLFramebuffer", &ScriptObject::kTypeTag};
const ScriptTypeTag WebGLRenderbuffer::kTypeTag{"WebGLRenderbuffer", &ScriptObject::kTypeTag};
const ScriptTypeTag WebGLShader::kTypeTag{"WebGLShader", &ScriptObject::kTypeTag};
const ScriptTypeTag WebGLProgram::kTypeTag{"WebGLProgram", &ScriptObject::kTypeTag};
const ScriptTypeTag WebGLTexture::kTypeTag{"WebGLTexture", &ScriptObject::kTypeTag};
const ScriptTypeTag WebGLUniformLocation::kTypeTag{"WebGLUniformLocation", &ScriptObject::kTypeTag};

ImageCache* webglImageCache() {
    NativeContext* context = NativeContext::current();
    return context ? context->imageCache.get() : nullptr;
}

namespace {

// Link names numbered from 0 ("<prefix>0", ...), each made on first use and kept.
class WebGLLinkNames {
public:
    explicit WebGLLinkNames(const char* prefix) : prefix_(prefix) {}
    // Fills the list up to the index: at(2) on an empty list makes the names ending in 0, 1 and 2
    // and returns the last. The list keeps ownership, so callers must not release the string.
    JSStringRef at(size_t index) {
        while (names_.size() <= index) names_.emplace_back((prefix_ + std::to_string(names_.size())).c_str());
        return names_[index].get();
    }

private:
    std::string prefix_;
    std::vector<jsc::OwnedString> names_;
};

}  // namespace

// The slot is added to the link's number, so only the last link may use slots: kAttachment is 7,
// and its slots 0 to 3 give "$webgl7" to "$webgl10". A link added after kAttachment would share a
// key with attachment slot 1.
JSStringRef webglLinkName(WebGLLink link, size_t slot) {
    static WebGLLinkNames names("$webgl");
    return names.at(static_cast<size_t>(link) + slot);
}

JSStringRef webglAttribLinkName(size_t index) {
    static WebGLLinkNames names("$webglAttrib");
    return names.at(index);
}

JSStringRef webglUnitLinkName(size_t unit, size_t slot) {
    static WebGLLinkNames names("$webglUnit");
    // One number per pair, unique as long as slot stays below kUnitSlotCount; a larger slot would
    // run into the next unit's keys.
    return names.at(unit * GLState::kUnitSlotCount + slot);
}

void webglLinkWrapper(ScriptObject& holder, JSStringRef key, ScriptObject* held) {
    JSObjectRef own = key ? holder.liveWrapper() : nullptr;
    if (!own) return;
    JSObjectRef target = held ? held->liveWrapper() : nullptr;
    if (target) JSObjectSetPrivateProperty(holder.context(), own, key, target);
    else JSObjectDeletePrivateProperty(holder.context(), own, key);
}

// Origin

bool WebGLObjectOrigin::madeBy(const WebGLRenderingContextBase& context) const {
    // lock() gives null when the making context's list is gone or when setOrigin was never called,
    // as for a texture record wrapped around an existing name. Either way the record does not
    // match a living context.
    return origin_.lock() == context.identity();
}

void WebGLObjectOrigin::setOrigin(const WebGLRenderingContextBase& context) {
    origin_ = context.identity();
    context.identity()->objects.insert(this);
    if (context.glContext) home_ = GLNameHome(*context.glContext);
}

WebGLObjectOrigin::~WebGLObjectOrigin() {
    // The list holds bare pointers, so a record has to take itself out before its memory goes.
    // When the context went first, lock() gives null and there is no list left to correct.
    if (const std::shared_ptr<WebGLObjectList> list = origin_.lock()) list->objects.erase(this);
}

// Image storage

void WebGLImageStorage::nameDeleted() {
    nameDeleted_ = true;
    // With two attachments the storage stays counted here, and detached() clears it when the count
    // falls from 2 through 1 to 0. The flag matters there: a live texture that loses its last
    // framebuffer keeps its images.
    if (framebufferAttachments_ == 0) storage.clear();
}

void WebGLImageStorage::detached() {
    --framebufferAttachments_;
    if (nameDeleted_ && framebufferAttachments_ == 0) storage.clear();
}

// Buffers

NativeRef<WebGLBuffer> WebGLBuffer::create(WebGLRenderingContextBase& context) {
    // A lost context makes none, as a browser's answers null.
    const bool current = context.makeContextCurrent();
    if (context.isContextLost()) return {};
    NativeRef<WebGLBuffer> buffer = NativeRef<WebGLBuffer>::adopt(new WebGLBuffer());
    buffer->setOrigin(context);
    // A context that is neither lost nor current still yields a record, with name 0.
    // refuseUnbindable treats such a record like a deleted one.
    if (current) buffer->name = GLState::genBuffer();
    return buffer;
}

WebGLBuffer::~WebGLBuffer() { deleteGLName(GLNameKind::Buffer, name); }

void WebGLBuffer::loseGLObject() {
    // deleteGLName swaps the name for 0 as it deletes, so the destructor cannot later delete the
    // same number again, which GL may have given to another object by then.
    deleteGLName(GLNameKind::Buffer, name);
    byteLength = 0;
    indices.clear();
    storage.clear();
}

void WebGLBuffer::createWrapper(JSContextRef ctx) { jsc::createWrapper(ctx, scriptClass, this); }

// Framebuffers

NativeRef<WebGLFramebuffer> WebGLFramebuffer::create(WebGLRenderingContextBase& context) {
    const bool current = context.makeContextCurrent();
    if (context.isContextLost()) return {};
    NativeRef<WebGLFramebuffer> framebuffer = NativeRef<WebGLFramebuffer>::adopt(new WebGLFramebuffer());
    framebuffer->setOrigin(context);
    if (current) framebuffer->name = GLState::genFramebuffer();
    return framebuffer;
}

// WebGLLinkedRef has no default constructor, so each slot is spelled out with its own link key.
// The slots belong to no fixed attachment point: attach() writes the point when it first fills
// one.
WebGLFramebuffer::WebGLFramebuffer()
    : ScriptObject(kTypeTag),
      attachments_{Attachment{0, {*this, webglLinkName(WebGLLink::kAttachment, 0)}},
                   Attachment{0, {*this, webglLinkName(WebGLLink::kAttachment, 1)}},
                   Attachment{0, {*this, webglLinkName(WebGLLink::kAttachment, 2)}},
                   Attachment{0, {*this, webglLinkName(WebGLLink::kAttachment, 3)}}} {}

WebGLFramebuffer::~WebGLFramebuffer() { deleteName(); }

void WebGLFramebuffer::deleteName() {
    deleteGLName(GLNameKind::Framebuffer, name);
    // Emptying the slots through hold() counts down each image's attachments. The slots' own
    // destructors only drop the reference, so without this loop an image deleted earlier would
    // keep its storage in the budget after its last framebuffer is gone.
    for (Attachment& slot : attachments_) hold(slot, nullptr);
}

bool WebGLFramebuffer::isAttachmentPoint(GLenum attachment) {
    return attachment == GL_COLOR_ATTACHMENT0 || attachment == GL_DEPTH_ATTACHMENT ||
           attachment == GL_STENCIL_ATTACHMENT || attachment == WebGLRenderingContextBase::kDepthStencilAttachment;
}

namespace {

WebGLImageStorage* webglImagesOf(ScriptObject* object) {
    if (!object) return nullptr;
    // WebGLImageStorage is not a base of ScriptObject, so the pointer has to pass through the
    // concrete record type. An object that is neither a texture nor a renderbuffer gives null.
    if (WebGLTexture* texture = object->as<WebGLTexture>()) return texture;
    return object->as<WebGLRenderbuffer>();
}

}  // namespace

void WebGLFramebuffer::hold(Attachment& slot, ScriptObject* object) {
    // The same object again, or null into an empty slot, changes no count. Past this line the two
    // objects differ, and the old one must be counted down before reset, which drops the slot's
    // reference to it.
    if (slot.object.get() == object) return;
    if (WebGLImageStorage* images = webglImagesOf(object)) images->attached();
    if (WebGLImageStorage* images = webglImagesOf(slot.object.get())) images->detached();
    slot.object.reset(object);
}

void WebGLFramebuffer::detach(const ScriptObject* object) {
    for (Attachment& slot : attachments_)
        if (object && slot.object.get() == object) hold(slot, nullptr);
}

void WebGLFramebuffer::attach(GLenum attachment, ScriptObject* object) {
    if (!isAttachmentPoint(attachment)) return;
    Attachment* free = nullptr;
    // The whole array is searched before a free slot is used, so no two slots carry the same
    // point. Say slot 0 was emptied but still says depth, and slot 1 is colour: attaching a colour
    // image notes slot 0 as free, then finds slot 1 and replaces its object. Four points and four
    // slots mean a new point finds room.
    for (Attachment& slot : attachments_) {
        if (slot.point == attachment) {
            hold(slot, object);
            return;
        }
        if (!slot.object && !free) free = &slot;
    }
    if (!object || !free) return;
    free->point = attachment;
    hold(*free, object);
}

ScriptObject* WebGLFramebuffer::attached(GLenum attachment) const {
    for (const Attachment& slot : attachments_)
        if (slot.point == attachment) return slot.object.get();
    return nullptr;
}

namespace {

bool webglRenderbufferFits(GLenum point, GLenum format) {
    switch (point) {
        case GL_COLOR_ATTACHMENT0: return format == GL_RGBA4 || format == GL_RGB5_A1 || format == GL_RGB565;
        case GL_DEPTH_ATTACHMENT:
            return format == GL_DEPTH_COMPONENT16 || format == WebGLRenderingContextBase::kDepthComponent24;
        case GL_STENCIL_ATTACHMENT: return format == GL_STENCIL_INDEX8;
        // attach() admits four points only, so what reaches this case is the depth-stencil point.
        default: return format == WebGLRenderingContextBase::kDepthStencil;
    }
}

// The size of an attached image as this context knows it; none for a texture whose level 0 it has
// not seen given one.
std::optional<WebGLFramebuffer::Size> webglAttachedSize(ScriptObject& object) {
    if (const WebGLRenderbuffer* renderbuffer = object.as<WebGLRenderbuffer>())
        return WebGLFramebuffer::Size{renderbuffer->width, renderbuffer->height};
    const WebGLTexture* texture = object.as<WebGLTexture>();
    if (texture && texture->levelZeroWidth > 0 && texture->levelZeroHeight > 0)
        return WebGLFramebuffer::Size{texture->levelZeroWidth, texture->levelZeroHeight};
    return std::nullopt;
}

}  // namespace

// The checks rank by severity: a bad attachment returns at once, then clashing depth and stencil
// points, then sizes. A 256 by 256 colour texture with a 128 by 128 depth renderbuffer gives
// INCOMPLETE_DIMENSIONS; adding a stencil renderbuffer raises the point count to 2 and gives
// UNSUPPORTED instead. With nothing attached the answer is COMPLETE, and the verdict is left to
// GL.
GLenum WebGLFramebuffer::webglStatus() const {
    int depthAndStencilPoints = 0;
    std::optional<Size> first;
    bool sizesDiffer = false;
    for (const Attachment& slot : attachments_) {
        if (!slot.object) continue;
        if (slot.point != GL_COLOR_ATTACHMENT0) ++depthAndStencilPoints;
        if (const WebGLRenderbuffer* renderbuffer = slot.object->as<WebGLRenderbuffer>()) {
            if (!webglRenderbufferFits(slot.point, renderbuffer->internalFormat) || renderbuffer->width <= 0 ||
                renderbuffer->height <= 0)
                return GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT;
        } else if (slot.point != GL_COLOR_ATTACHMENT0) {
            return GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT;
        }
        const std::optional<Size> size = webglAttachedSize(*slot.object.get());
        // A texture of unknown size is left out of the comparison, so it can neither cause a
        // mismatch nor become the size the others are held to.
        if (!size) continue;
        if (!first) first = size;
        else if (size->width != first->width || size->height != first->height) sizesDiffer = true;
    }
    if (depthAndStencilPoints > 1) return GL_FRAMEBUFFER_UNSUPPORTED;
    return sizesDiffer ? GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS : GL_FRAMEBUFFER_COMPLETE;
}

std::optional<WebGLFramebuffer::Size> WebGLFramebuffer::size() const {
    // Slots are taken in the order they were filled, not by point. Where sizes differ the answer
    // depends on that order; webglStatus is the check that they agree.
    for (const Attachment& slot : attachments_)
        if (slot.object)
            if (const std::optional<Size> size = webglAttachedSize(*slot.object.get())) return size;
    return std::nullopt;
}

void WebGLFramebuffer::createWrapper(JSContextRef ctx) { jsc::createWrapper(ctx, scriptClass, this); }

// Renderbuffers

NativeRef<WebGLRenderbuffer> WebGLRenderbuffer::create(WebGLRenderingContextBase& context) {
    // A lost context makes none, as a browser's answers null.
    const bool current = context.makeContextCurrent();
    if (context.isContextLost()) return {};
    NativeRef<WebGLRenderbuffer> renderbuffer = NativeRef<WebGLRenderbuffer>::adopt(new WebGLRenderbuffer());
    renderbuffer->setOrigin(context);
    if (current) renderbuffer->name = GLState::genRenderbuffer();
    return renderbuffer;
}

WebGLRenderbuffer::~WebGLRenderbuffer() { deleteGLName(GLNameKind::Renderbuffer, name); }

void WebGLRenderbuffer::loseGLObject() {
    deleteGLName(GLNameKind::Renderbuffer, name);
    nameDeleted();
}

void WebGLRenderbuffer::createWrapper(JSContextRef ctx) { jsc::createWrapper(ctx, scriptClass, this); }

// Shaders

NativeRef<WebGLShader> WebGLShader::create(WebGLRenderingContextBase& context, GLenum type) {
    // A lost context makes none, as a browser's answers null.
    const bool current = context.makeContextCurrent();
    if (context.isContextLost()) return {};
    NativeRef<WebGLShader> shader = NativeRef<WebGLShader>::adopt(new WebGLShader());
    shader->setOrigin(context);
    if (current) shader->name = GLState::createShader(type);
    shader->shaderType = type;
    return shader;
}

WebGLShader::~WebGLShader() { deleteGLName(GLNameKind::Shader, name); }

void WebGLShader::loseGLObject() {
    deleteGLName(GLNameKind::Shader, name);
    // The attachment count stays as it is: each program that holds the shader takes its own share
    // off in releaseShaders or detachShader.
    lingeringName_ = 0;
}

void WebGLShader::markDeleted() {
    lingeringName_ = attachments_ > 0 ? name : 0;
    name = 0;
}

void WebGLShader::createWrapper(JSContextRef ctx) { jsc::createWrapper(ctx, scriptClass, this); }

// Programs

NativeRef<WebGLProgram> WebGLProgram::create(WebGLRenderingContextBase& context) {
    // A lost context makes none, as a browser's answers null.
    const bool current = context.makeContextCurrent();
    if (context.isContextLost()) return {};
    NativeRef<WebGLProgram> program = NativeRef<WebGLProgram>::adopt(new WebGLProgram());
    program->setOrigin(context);
    if (current) program->name = GLState::createProgram();
    return program;
}

WebGLProgram::~WebGLProgram() {
    forgetUniformLocations();
    deleteGLName(GLNameKind::Program, name);
    releaseShaders();
}

void WebGLProgram::loseGLObject() {
    forgetUniformLocations();
    deleteGLName(GLNameKind::Program, name);
    lingeringName_ = 0;
    linked_ = false;
    releaseShaders();
}

void WebGLProgram::markDeleted(bool inUse) {
    if (inUse && name != 0) {
        lingeringName_ = name;
        name = 0;
        return;
    }
    name = 0;
    forgetUniformLocations();
    releaseShaders();
}

void WebGLProgram::noLongerInUse() {
    // Finishes what markDeleted put off. A program that was not deleted while in use has no
    // lingering name, so it keeps its locations and shaders and can be used again.
    if (lingeringName_ == 0) return;
    lingeringName_ = 0;
    forgetUniformLocations();
    releaseShaders();
}

void WebGLProgram::releaseShaders() {
    // Like the framebuffer's slots, these must be emptied by hand, as their destructors do not
    // touch the shader's count. Take a shader with GL name 7, held by two programs and then
    // deleted: the first release leaves the count at 1 and glName() at 7, the second brings both
    // to 0. The count is changed before reset, which may drop the last reference.
    for (WebGLLinkedRef<WebGLShader>* slot : {&vertexShader_, &fragmentShader_}) {
        WebGLShader* shader = slot->get();
        if (!shader) continue;
        // The last program to let go of a deleted shader is where GL deletes it.
        if (--shader->attachments_ == 0) shader->lingeringName_ = 0;
        slot->reset();
    }
}

namespace {

// The type of the active uniform a name reaches: "u", "u[0]" and "u[k]" within the array's size
// all name the uniform GL lists as "u" or "u[0]". 0 when none does.
GLenum webglUniformTypeOf(GLuint program, std::string_view name) {
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        GLActiveInfo info;
        if (!GLState::getActiveUniform(program, static_cast<GLuint>(i), info)) continue;
        // For an array listed as "lights[0]" with size 4, the base is "lights". The name
        // "lights[2]" leaves the digits "2", which is below 4, so it matches; "lights[4]" does
        // not.
        std::string_view base = info.name;
        if (base.ends_with("[0]")) base.remove_suffix(3);
        if (name == info.name || name == base) return info.type;
        if (!name.starts_with(base) || name.size() < base.size() + 3 || name[base.size()] != '[' ||
            name.back() != ']')
            continue;
        const std::string_view digits = name.substr(base.size() + 1, name.size() - base.size() - 2);
        // Nine digits at most keep the number within a 32-bit long, so stol cannot throw for being
        // out of range, and the digit test rules out signs and spaces.
        if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string_view::npos)
            continue;
        if (std::stol(std::string(digits)) < info.size) return info.type;
    }
    return 0;
}

}  // namespace

WebGLUniformLocation* WebGLProgram::uniformLocation(std::string_view uniformName, uint32_t& nextId) {
    if (glName() == 0) return nullptr;
    // GL needs a terminated string, which a string_view does not promise.
    const std::string text(uniformName);
    const GLint glLocation = GLState::getUniformLocation(glName(), text.c_str());
    if (glLocation < 0) return nullptr;
    // The driver also answers names no uniform is listed under ("u[]", "u.x"); a browser gives
    // none, and such a location would read back as nothing.
    const GLenum type = webglUniformTypeOf(glName(), uniformName);
    if (type == 0) return nullptr;
    // "u" and "u[0]" name the same GL location, so the second request returns the first one's
    // record, with the same id.
    for (const WebGLRef<WebGLUniformLocation>& known : locations_)
        if (known->glLocation() == glLocation) return known.get();
    // Id 0 is skipped when the counter wraps: 4294967295 goes to 0, then to 1.
    if (++nextId == 0) ++nextId;
    NativeRef<WebGLUniformLocation> made = NativeRef<WebGLUniformLocation>::adopt(
        new WebGLUniformLocation(*this, glLocation, type, nextId));
    locations_.emplace_back().reset(made.get());
    return made.get();
}

WebGLUniformLocation* WebGLProgram::uniformLocationWithId(uint32_t id) const {
    for (const WebGLRef<WebGLUniformLocation>& known : locations_)
        if (known->id() == id) return known.get();
    return nullptr;
}

void WebGLProgram::forgetUniformLocations() {
    // A script may hold a location longer than this list does, so its pointer back is cleared
    // first; otherwise it could point at a destroyed program.
    for (WebGLRef<WebGLUniformLocation>& known : locations_) known->program_ = nullptr;
    locations_.clear();
}

namespace {

// Locations an attribute of the type takes: a matrix takes one a column.
GLint webglAttributeLocations(GLenum type) {
    switch (type) {
        case GL_FLOAT_MAT2: return 2;
        case GL_FLOAT_MAT3: return 3;
        case GL_FLOAT_MAT4: return 4;
        default: return 1;
    }
}

}  // namespace

void WebGLProgram::noteLink() {
    refusedLinkLog_.clear();
    // Starting from 0 makes a query that writes nothing count as a failed link. The locations from
    // the previous link are not dropped here; forgetUniformLocations is a separate call.
    GLint status = 0;
    GLState::getProgramiv(name, GL_LINK_STATUS, &status);
    linked_ = name != 0 && status != 0;
    if (!linked_) return;
    // Only bindAttribLocation can place two attributes on one location; the count is at most the
    // device's attribute limit.
    struct Placed {
        std::string name;
        GLint first;
        GLint end;
    };
    std::vector<Placed> placed;
    GLint count = 0;
    GLState::getProgramiv(name, GL_ACTIVE_ATTRIBUTES, &count);
    for (GLint i = 0; i < count; ++i) {
        GLActiveInfo info;
        if (!GLState::getActiveAttrib(name, static_cast<GLuint>(i), info)) continue;
        const GLint first = glGetAttribLocation(name, info.name.c_str());
        if (first < 0) continue;
        const GLint end = first + webglAttributeLocations(info.type) * std::max(info.size, 1);
        for (const Placed& other : placed) {
            // The ranges are half open. A mat4 bound at 0 covers 0 up to 4 and a vec4 bound at 3
            // covers 3 up to 4: 3 < 4 and 0 < 4, so they overlap and the link is refused. At
            // location 4 the vec4 would pass.
            if (first < other.end && other.first < end) {
                linked_ = false;
                refusedLinkLog_ = "Attributes " + other.name + " and " + info.name + " are bound to the same location";
                return;
            }
        }
        placed.push_back({std::move(info.name), first, end});
    }
}

void WebGLUniformLocation::createWrapper(JSContextRef ctx) { jsc::createWrapper(ctx, scriptClass, this); }

void WebGLProgram::createWrapper(JSContextRef ctx) { jsc::createWrapper(ctx, scriptClass, this); }

bool WebGLProgram::attachShader(WebGLProgram* program, WebGLShader* shader) {
    // A shader deleted while attached to another program is there to attach until GL deletes it.
    if (!program || !shader || program->glName() == 0 || shader->glName() == 0) return false;
    WebGLLinkedRef<WebGLShader>* slot = nullptr;
    if (shader->shaderType == GL_FRAGMENT_SHADER) slot = &program->fragmentShader_;
    if (shader->shaderType == GL_VERTEX_SHADER) slot = &program->vertexShader_;
    // No slot means the type is neither vertex nor fragment. A filled slot is refused even when it
    // holds this same shader, so a program adds at most one to a shader's count.
    if (!slot || *slot) return false;
    slot->reset(shader);
    ++shader->attachments_;
    return true;
}

bool WebGLProgram::detachShader(WebGLProgram* program, WebGLShader* shader) {
    // A shader deleted while attached is still there to detach.
    if (!program || !shader || shader->glName() == 0) return false;
    WebGLLinkedRef<WebGLShader>* slot = nullptr;
    if (shader->shaderType == GL_FRAGMENT_SHADER) slot = &program->fragmentShader_;
    if (shader->shaderType == GL_VERTEX_SHADER) slot = &program->vertexShader_;
    if (!slot || slot->get() != shader) return false;
    // For a deleted shader this can turn glName() to 0, so a caller that needs the GL name for its
    // own detach must read it before calling here.
    if (--shader->attachments_ == 0) shader->lingeringName_ = 0;
    slot->reset();
    return true;
}

// Textures

NativeRef<WebGLTexture> WebGLTexture::create(WebGLRenderingContextBase& context) {
    // A lost context makes none, as a browser's answers null.
    const bool current = context.makeContextCurrent();
    if (context.isContextLost()) return {};
    NativeRef<WebGLTexture> texture = NativeRef<WebGLTexture>::adopt(new WebGLTexture());
    texture->setOrigin(context);
    if (current) texture->name = GLState::genTexture();
    // A record whose name is still 0 is registered too, which is why the destructor unregisters
    // whatever the name is.
    if (ImageCache* cache = webglImageCache()) cache->registerTexture(texture.get());
    return texture;
}

WebGLTexture::WebGLTexture(GLuint existingName) : ScriptObject(kTypeTag) {
    // setOrigin is not called, so no context's list will delete this texture on loss. The home is
    // still needed, as the destructor deletes the name it was given.
    name = existingName;
    home_ = GLNameHome::current();
}

WebGLTexture::~WebGLTexture() {
    deleteGLName(GLNameKind::Texture, name);
    // Also for a name that was never made or already deleted: the registry must not keep a
    // pointer to a freed record.
    if (ImageCache* cache = webglImageCache()) cache->unregisterTexture(this);
}

void WebGLTexture::loseGLObject() {
    deleteGLName(GLNameKind::Texture, name);
    nameDeleted();
    if (ImageCache* cache = webglImageCache()) cache->unregisterTexture(this);
}

void WebGLTexture::createWrapper(JSContextRef ctx) { jsc::createWrapper(ctx, scriptClass, this); }

bool WebGLTexture::nonPowerOfTwo() const {
    // Both sides must be known and positive before the casts to unsigned. 256 by 128 gives false,
    // 300 by 256 gives true, and an unknown size of 0 gives false.
    return levelZeroWidth > 0 && levelZeroHeight > 0 &&
           !(std::has_single_bit(static_cast<uint32_t>(levelZeroWidth)) &&
             std::has_single_bit(static_cast<uint32_t>(levelZeroHeight)));
}

bool WebGLTexture::samplesAsIncomplete() const {
    // A FLOAT texture with the default filters already fails here. One filtered by NEAREST and
    // NEAREST_MIPMAP_NEAREST passes, but at 300 by 200 the test below still rejects it, because
    // that minification filter uses mipmaps.
    if (levelZeroType == GL_FLOAT &&
        (magFilter != GL_NEAREST || (minFilter != GL_NEAREST && minFilter != GL_NEAREST_MIPMAP_NEAREST)))
        return true;
    if (!nonPowerOfTwo()) return false;
    return (minFilter != GL_NEAREST && minFilter != GL_LINEAR) || wrapS != GL_CLAMP_TO_EDGE ||
           wrapT != GL_CLAMP_TO_EDGE;
}

}  // namespace larch
