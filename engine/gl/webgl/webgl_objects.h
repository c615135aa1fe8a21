// The WebGL object records: one GL object name each (buffer, framebuffer, program, renderbuffer,
// shader, texture), counted like every native object scripts see, made through a WebGL context.
#pragma once

#include "engine/core/script/script_object.h"
#include "engine/gl/gl_names.h"
#include "engine/gl/image_cache.h"
#include "engine/gl/webgl/webgl_budget.h"
#include "engine/gl/webgl/webgl_element_indices.h"

#include <GLES2/gl2.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace larch {

class GLContext;
class WebGLProgram;
class WebGLRenderingContextBase;

// What the context's own fields hold: a plain reference.
template <class T>
using WebGLRef = PlainRef<T>;

// The hidden links (webglLinkWrapper, below) by which a holder's wrapper keeps alive the wrappers
// of the records scripts can read back from it: a context's bindings, a program's shaders, a
// framebuffer's attachments (by slot).
enum class WebGLLink : size_t {
    kProgram,
    kArrayBuffer,
    kElementArrayBuffer,
    kRenderbuffer,
    kFramebuffer,
    kVertexShader,
    kFragmentShader,
    kAttachment,
};
JSStringRef webglLinkName(WebGLLink link, size_t slot = 0);
// An attribute's buffer; a texture unit's slot (GLState::unitSlotIndex).
JSStringRef webglAttribLinkName(size_t index);
JSStringRef webglUnitLinkName(size_t unit, size_t slot);

// While the holder's wrapper lives, so does `held`'s: a hidden link under `key` that only the
// collector follows, so that a record a script reads back keeps what the script set on it, and
// wrappers that point at each other are still collected together. Null, or an object without a
// wrapper, lets go of what the key linked; a holder without a wrapper links nothing.
void webglLinkWrapper(ScriptObject& holder, JSStringRef key, ScriptObject* held);

// A plain reference scripts can read back from its holder: every reset moves the link as well.
// The destructor leaves the link, as the holder is going.
template <class T>
class WebGLLinkedRef {
public:
    WebGLLinkedRef(ScriptObject& holder, JSStringRef key) : holder_(&holder), key_(key) {}
    ~WebGLLinkedRef() {
        if (object_) object_->dropPlainRef();
    }
    WebGLLinkedRef(const WebGLLinkedRef&) = delete;
    WebGLLinkedRef& operator=(const WebGLLinkedRef&) = delete;
    // Within one holder's storage (a vector growing): the key goes with it.
    WebGLLinkedRef(WebGLLinkedRef&& other) noexcept
        : holder_(other.holder_), key_(other.key_), object_(std::exchange(other.object_, nullptr)) {}
    WebGLLinkedRef& operator=(WebGLLinkedRef&&) = delete;

    void reset(T* object = nullptr) {
        if (object) object->addPlainRef();
        T* old = std::exchange(object_, object);
        webglLinkWrapper(*holder_, key_, object);
        if (old) old->dropPlainRef();
    }
    T* get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    ScriptObject* holder_;
    JSStringRef key_;
    T* object_ = nullptr;
};

class WebGLObjectOrigin;

// The objects a WebGL context made and that are still alive: what it deletes when it is lost. The
// context's identity to them, too.
struct WebGLObjectList {
    std::unordered_set<WebGLObjectOrigin*> objects;
};

// The WebGL context that made an object, held weakly: WebGL refuses objects of another context,
// and of a context that is gone (whose identity no new context can take).
class WebGLObjectOrigin {
public:
    bool madeBy(const WebGLRenderingContextBase& context) const;
    // The context that made it is lost or goes: its GL object is deleted (its name becomes 0), as
    // if the page had deleted it.
    virtual void loseGLObject() = 0;

protected:
    WebGLObjectOrigin() = default;
    ~WebGLObjectOrigin();
    WebGLObjectOrigin(const WebGLObjectOrigin&) = delete;
    WebGLObjectOrigin& operator=(const WebGLObjectOrigin&) = delete;
    // Joins the context's list; the context's GL context becomes the home of the object's name.
    void setOrigin(const WebGLRenderingContextBase& context);
    // Deletes the name in the GL context that made it, whatever is current: a collection drops
    // records at any moment. The name becomes 0.
    void deleteGLName(GLNameKind kind, GLuint& name) const { home_.deleteName(kind, std::exchange(name, 0)); }

    GLNameHome home_;

private:
    std::weak_ptr<WebGLObjectList> origin_;
};

// A texture's or renderbuffer's images, counted in the engine's budget as long as GL keeps them:
// once the name is deleted GL still keeps the images a framebuffer has attached (GL detaches it
// from the bound framebuffer only), until that framebuffer lets them go or is deleted.
class WebGLImageStorage {
public:
    // Counted in the engine's budget.
    WebGLStorage storage;

    // The name is deleted: the storage is given back now, or when the last framebuffer holding it
    // lets go.
    void nameDeleted();

private:
    friend class WebGLFramebuffer;
    void attached() { ++framebufferAttachments_; }
    void detached();

    int framebufferAttachments_ = 0;
    bool nameDeleted_ = false;
};

// Each record's script class is set by the script bindings when they register it; until then a
// record has no wrapper.
class WebGLBuffer : public ScriptObject, public WebGLObjectOrigin {
public:
    static const ScriptTypeTag kTypeTag;
    static inline JSClassRef scriptClass = nullptr;

    // Makes the context current (attaching it first when needed), then glGenBuffers.
    static NativeRef<WebGLBuffer> create(WebGLRenderingContextBase& context);
    ~WebGLBuffer() override;
    void createWrapper(JSContextRef ctx) override;
    void loseGLObject() override;

    GLuint name = 0;
    // The target it was first bound to (0 before): WebGL never lets a buffer change targets, so
    // an element buffer's indices are always known.
    GLenum target = 0;
    // The size GL holds, as bufferData left it.
    int64_t byteLength = 0;
    // An element buffer's indices (empty for an array buffer).
    WebGLElementIndices indices;
    // What GL holds for it and the indices copied, counted in the engine's budget.
    WebGLStorage storage;

private:
    WebGLBuffer() : ScriptObject(kTypeTag) {}
};

class WebGLFramebuffer : public ScriptObject, public WebGLObjectOrigin {
public:
    static const ScriptTypeTag kTypeTag;
    static inline JSClassRef scriptClass = nullptr;

    static NativeRef<WebGLFramebuffer> create(WebGLRenderingContextBase& context);
    ~WebGLFramebuffer() override;
    void createWrapper(JSContextRef ctx) override;
    void loseGLObject() override { deleteName(); }

    // Deleted: the name goes (0), in the GL context that made it (framebuffer names belong to one
    // context), and so do its attachments, as GL lets them go.
    void deleteName();

    // The texture or renderbuffer record at an attachment point (COLOR_ATTACHMENT0, DEPTH_,
    // STENCIL_ or DEPTH_STENCIL_ATTACHMENT), held as GL holds it; none detaches.
    void attach(GLenum attachment, ScriptObject* object);
    ScriptObject* attached(GLenum attachment) const;
    // Takes the object away from every point that holds it (as GL does when it is deleted while
    // this framebuffer is bound).
    void detach(const ScriptObject* object);
    static bool isAttachmentPoint(GLenum attachment);
    // What WebGL 1 asks of the attachments beyond GL's own checks: a renderbuffer of the point's
    // format (colour RGBA4, RGB5_A1 or RGB565; DEPTH_COMPONENT16, STENCIL_INDEX8, DEPTH_STENCIL)
    // and not empty, textures as colour only (INCOMPLETE_ATTACHMENT otherwise); at most one of
    // the depth, stencil and depth-stencil points (UNSUPPORTED otherwise); one size for all
    // (INCOMPLETE_DIMENSIONS otherwise). FRAMEBUFFER_COMPLETE when they hold; GL then judges the
    // rest.
    GLenum webglStatus() const;
    // The size of its images, from the first attachment whose size this context knows; none when
    // it knows none.
    struct Size {
        GLsizei width;
        GLsizei height;
    };
    std::optional<Size> size() const;

    GLuint name = 0;

private:
    WebGLFramebuffer();

    struct Attachment {
        GLenum point = 0;
        WebGLLinkedRef<ScriptObject> object;
    };
    // The slot holds `object` in place of what it held.
    static void hold(Attachment& slot, ScriptObject* object);

    std::array<Attachment, 4> attachments_;
};

class WebGLRenderbuffer : public ScriptObject, public WebGLObjectOrigin, public WebGLImageStorage {
public:
    static const ScriptTypeTag kTypeTag;
    static inline JSClassRef scriptClass = nullptr;

    static NativeRef<WebGLRenderbuffer> create(WebGLRenderingContextBase& context);
    ~WebGLRenderbuffer() override;
    void createWrapper(JSContextRef ctx) override;
    void loseGLObject() override;

    GLuint name = 0;
    // The format and size its storage was given, the format as WebGL names it (DEPTH_STENCIL,
    // whatever the driver keeps); format 0 before it has storage.
    GLenum internalFormat = 0;
    GLsizei width = 0;
    GLsizei height = 0;

private:
    WebGLRenderbuffer() : ScriptObject(kTypeTag) {}
};

class WebGLShader : public ScriptObject, public WebGLObjectOrigin {
public:
    static const ScriptTypeTag kTypeTag;
    static inline JSClassRef scriptClass = nullptr;

    static NativeRef<WebGLShader> create(WebGLRenderingContextBase& context, GLenum type);
    ~WebGLShader() override;
    void createWrapper(JSContextRef ctx) override;
    void loseGLObject() override;

    // Deleted: its name goes (0). GL deletes the shader now, or, while a program has it attached,
    // once it is detached or the program goes; until then its queries still answer.
    void markDeleted();
    // The GL name queries and detachShader use: `name`, or that of a shader deleted while attached.
    GLuint glName() const { return name != 0 ? name : lingeringName_; }

    GLuint name = 0;
    GLenum shaderType = 0;
    // The text last given to shaderSource, as given.
    std::string source;

private:
    friend class WebGLProgram;
    WebGLShader() : ScriptObject(kTypeTag) {}

    // The program slots holding it.
    int attachments_ = 0;
    GLuint lingeringName_ = 0;
};

// A uniform's location in one program as one link made it. The program keeps it until it is
// linked again or goes; from then on the location is of no program, and every use of it is refused.
class WebGLUniformLocation : public ScriptObject {
public:
    static const ScriptTypeTag kTypeTag;
    static inline JSClassRef scriptClass = nullptr;

    void createWrapper(JSContextRef ctx) override;

    // The program it is of while that program's link is the one that made it; null after.
    WebGLProgram* program() const { return program_; }
    GLint glLocation() const { return glLocation_; }
    // The uniform's type and array size, from the program's active uniforms.
    GLenum type() const { return type_; }
    // The id the GL batch stream names it by: unique within its WebGL context, never 0.
    uint32_t id() const { return id_; }

private:
    friend class WebGLProgram;
    WebGLUniformLocation(WebGLProgram& program, GLint glLocation, GLenum type, uint32_t id)
        : ScriptObject(kTypeTag), program_(&program), glLocation_(glLocation), type_(type), id_(id) {}

    WebGLProgram* program_;
    GLint glLocation_;
    GLenum type_;
    uint32_t id_;
};

class WebGLProgram : public ScriptObject, public WebGLObjectOrigin {
public:
    static const ScriptTypeTag kTypeTag;
    static inline JSClassRef scriptClass = nullptr;

    static NativeRef<WebGLProgram> create(WebGLRenderingContextBase& context);
    ~WebGLProgram() override;
    void createWrapper(JSContextRef ctx) override;
    void loseGLObject() override;

    // Fills the empty slot of the shader's stage; false (nothing changed) for no shader, a program
    // or shader GL no longer has, an occupied slot or another type.
    static bool attachShader(WebGLProgram* program, WebGLShader* shader);
    // Empties the slot holding exactly this shader; false otherwise.
    static bool detachShader(WebGLProgram* program, WebGLShader* shader);

    WebGLShader* vertexShader() const { return vertexShader_.get(); }
    WebGLShader* fragmentShader() const { return fragmentShader_.get(); }

    // The location of a uniform name as the current link placed it: one record per GL location
    // (so their count is bounded by the program's uniforms), made with `nextId` when new. Null
    // when GL has no such uniform. The program must be current in GL's eyes only for the query.
    WebGLUniformLocation* uniformLocation(std::string_view name, uint32_t& nextId);
    // The location made by the current link with this id; null for any other id.
    WebGLUniformLocation* uniformLocationWithId(uint32_t id) const;
    // A new link (or the program's end) makes every location handed out so far of no program.
    void forgetUniformLocations();

    // Deleted: its name goes (0). GL deletes the program now, or, when it is the program in use
    // (`inUse`), once another is used; until then it draws, and its locations, shaders and
    // queries still answer.
    void markDeleted(bool inUse);
    // The program is no longer the one in use: one deleted meanwhile is gone from GL now.
    void noLongerInUse();
    // The GL name queries use: `name`, or that of the program in use deleted meanwhile.
    GLuint glName() const { return name != 0 ? name : lingeringName_; }

    // Called after GL linked it: the link failed when GL failed it, or when two of its active
    // attributes share a location (WebGL refuses what GL would link). False until linked.
    void noteLink();
    bool linked() const { return linked_; }
    // Why WebGL refused a link GL made; empty when it did not (GL's log is the log then).
    const std::string& refusedLinkLog() const { return refusedLinkLog_; }

    GLuint name = 0;

private:
    WebGLProgram() : ScriptObject(kTypeTag) {}

    // GL has deleted the program: the shaders it held are detached.
    void releaseShaders();

    bool linked_ = false;
    std::string refusedLinkLog_;
    GLuint lingeringName_ = 0;

    std::vector<WebGLRef<WebGLUniformLocation>> locations_;

    // The slots hold their shaders, so a slot never points at a freed record.
    WebGLLinkedRef<WebGLShader> vertexShader_{*this, webglLinkName(WebGLLink::kVertexShader)};
    WebGLLinkedRef<WebGLShader> fragmentShader_{*this, webglLinkName(WebGLLink::kFragmentShader)};
};

// The texture record; its registry part (upload record, source path, flags) is what the texture
// registry reads and writes.
class WebGLTexture : public ScriptObject, public CachedTexture, public WebGLObjectOrigin, public WebGLImageStorage {
public:
    static const ScriptTypeTag kTypeTag;
    static inline JSClassRef scriptClass = nullptr;

    // glGenTextures, then entered in the current engine context's texture registry.
    static NativeRef<WebGLTexture> create(WebGLRenderingContextBase& context);
    // A record around a GL texture that exists already (a canvas's render target), made in the
    // current GL context: no GL call, not in the registry, made by no WebGL context.
    explicit WebGLTexture(GLuint existingName);
    ~WebGLTexture() override;
    void createWrapper(JSContextRef ctx) override;
    void loseGLObject() override;

    // The size of its level 0 (a cube map's: of the face given last) as the last upload or copy of
    // this context gave it; 0 × 0 when none did (framebuffer and sampling checks then leave the
    // size to GL).
    GLsizei levelZeroWidth = 0;
    GLsizei levelZeroHeight = 0;
    // The pixel type of that level (0 for a compressed image).
    GLenum levelZeroType = 0;
    // The target it was first bound to (TEXTURE_2D or TEXTURE_CUBE_MAP; 0 before): a texture never
    // changes targets.
    GLenum bindTarget = 0;
    // The sampling parameters texParameter gave it, from GL's defaults.
    GLenum minFilter = GL_NEAREST_MIPMAP_LINEAR;
    GLenum magFilter = GL_LINEAR;
    GLenum wrapS = GL_REPEAT;
    GLenum wrapT = GL_REPEAT;

    // A level 0 of a known size that is not a power of two on both sides.
    bool nonPowerOfTwo() const;
    // WebGL 1 samples such a texture as incomplete (0, 0, 0, 1) unless it is clamped on both axes
    // and not mipmapped, and a FLOAT one unless it is filtered by the nearest texel alone (linear
    // filtering of floats needs OES_texture_float_linear, which is not offered); GL itself may take
    // either.
    bool samplesAsIncomplete() const;

private:
    WebGLTexture() : ScriptObject(kTypeTag) {}
};

// The texture registry of the current engine context, or null.
ImageCache* webglImageCache();

}  // namespace larch
