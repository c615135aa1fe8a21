// Headless OpenGL ES 2.0 on EGL: the display, contexts in share groups, make-current scopes,
// the drawable a GL view's colour renderbuffer is stored for, and the sink its frames go to.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The process's EGL display (the surfaceless platform; no window system needed). EGL keeps one
// display per platform and process, so every open() answers the same one; it stays initialised
// until the process ends.
class GLDisplay {
public:
    // Opens and initialises the display; null with the reason in `error` when EGL cannot run here.
    // Contexts are strict OpenGL ES 2.0: MESA_GLES_VERSION_OVERRIDE is set to "2.0" first unless
    // the environment already chooses a version.
    static std::shared_ptr<GLDisplay> open(std::string* error = nullptr);
    ~GLDisplay();
    GLDisplay(const GLDisplay&) = delete;
    GLDisplay& operator=(const GLDisplay&) = delete;

    bool hasExtension(std::string_view name) const;
    // True when contexts can be current without a surface (else each gets a 1x1 pbuffer).
    bool surfaceless() const;
    // True when the display offers robust-access contexts (EGL_EXT_create_context_robustness).
    bool offersRobustAccess() const;

    // The EGL handles, for the implementation files of platform/gles only.
    struct Impl;
    explicit GLDisplay(std::unique_ptr<Impl> impl);
    Impl& impl() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

class GLContextHandle;

struct GLContextConfig {
    // The context whose share group the new one joins (textures, buffers, programs, renderbuffers);
    // none for a share group of its own.
    const GLContextHandle* shareWith = nullptr;
    // A pbuffer of this size becomes framebuffer 0 of the context; 0 x 0 means none (surfaceless,
    // or 1 x 1 when the display cannot do without a surface).
    int pbufferWidth = 0;
    int pbufferHeight = 0;
};

// One OpenGL ES 2.0 context. Robust access is asked for when the display offers it; a display
// that refuses it gets an ordinary context. Destroying a context that is current on this thread
// first leaves no context current.
class GLContextHandle {
public:
    static std::unique_ptr<GLContextHandle> create(std::shared_ptr<GLDisplay> display,
                                                   const GLContextConfig& config = {},
                                                   std::string* error = nullptr);
    ~GLContextHandle();
    GLContextHandle(const GLContextHandle&) = delete;
    GLContextHandle& operator=(const GLContextHandle&) = delete;

    // Makes this the calling thread's current context (with its pbuffer when it has one). Nothing
    // restores the previous one: use GLCurrentScope for that. False when EGL refuses.
    bool makeCurrent() const;
    bool isCurrent() const;
    // Leaves the calling thread with no current context.
    static void clearCurrent();

    bool robustAccess() const { return robust_; }
    int pbufferWidth() const { return pbufferWidth_; }
    int pbufferHeight() const { return pbufferHeight_; }
    const std::shared_ptr<GLDisplay>& display() const { return display_; }

    // The EGL handles, for the implementation files of platform/gles only.
    struct Impl;
    GLContextHandle(std::shared_ptr<GLDisplay> display, std::unique_ptr<Impl> impl, bool robust,
                    int pbufferWidth, int pbufferHeight);
    Impl& impl() const { return *impl_; }

private:
    std::shared_ptr<GLDisplay> display_;
    std::unique_ptr<Impl> impl_;
    bool robust_;
    int pbufferWidth_;
    int pbufferHeight_;
};

// Makes a context current for its lifetime and puts back whatever was current before (a context
// with its surfaces, or none).
class GLCurrentScope {
public:
    explicit GLCurrentScope(const GLContextHandle& context);
    ~GLCurrentScope();
    GLCurrentScope(const GLCurrentScope&) = delete;
    GLCurrentScope& operator=(const GLCurrentScope&) = delete;
    // False when the context could not be made current.
    bool ok() const { return ok_; }

private:
    void* previousDisplay_;
    void* previousContext_;
    void* previousDraw_;
    void* previousRead_;
    void* releaseDisplay_;
    bool ok_;
};

// What is current on the calling thread (context and surfaces, or nothing), kept so that it can be
// made current again later; the engine's context scope keeps the host's context apart with it.
class GLCurrentBinding {
public:
    static GLCurrentBinding capture();
    // Makes the kept binding current again; nothing kept leaves no context current. False when
    // EGL refuses (for example, the context has been destroyed since).
    bool makeCurrent() const;
    bool isNone() const { return context_ == nullptr; }
    bool operator==(const GLCurrentBinding& other) const = default;

private:
    void* display_ = nullptr;
    void* context_ = nullptr;
    void* draw_ = nullptr;
    void* read_ = nullptr;
};

// The address of a GL extension function (for example "glDiscardFramebufferEXT"); null when the
// GL library does not offer it.
void* glProcAddress(const char* name);

// A frame as read back from GL: RGBA bytes, rows from the top of the picture down.
struct GLFrame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Reads the bound framebuffer's rectangle (0, 0, width, height) into a top-down frame. The pack
// alignment is set for the read and put back. An empty frame for a size of 0 or less.
GLFrame readFramebuffer(int width, int height);
// The same into `frame`, whose storage is kept when it is large enough: frames read back at every
// present would otherwise map, zero and unmap a screen-sized buffer each time.
void readFramebufferInto(GLFrame& frame, int width, int height);

// Writes an RGBA frame as an 8-bit PNG. False with the reason in `error` on failure.
bool writePng(const std::string& path, const GLFrame& frame, std::string* error = nullptr);

// Where presented frames go: counts them and, when asked, keeps the last one.
class FrameSink {
public:
    FrameSink() = default;
    // The game's texture is deleted only while its context is current; else it is left to it.
    ~FrameSink();
    FrameSink(const FrameSink&) = delete;
    FrameSink& operator=(const FrameSink&) = delete;

    // Called by present with the framebuffer that holds the frame bound.
    void present(int width, int height);
    // A frame made without GL (the toolkit's windows while no game frame is drawn), shown as the
    // next frame.
    void present(GLFrame frame);

    // Where a framebuffer presented from now on lies on the screen it shows on, in pixels from the
    // screen's top-left (a view moved up over the keyboard lies at a negative y); the screen is
    // the framebuffer's size and black where the picture leaves it.
    void setPlacement(int x, int y) {
        placementX_ = x;
        placementY_ = y;
    }

    int presentCount() const { return presentCount_; }
    void setKeepFrames(bool keep) { keepFrames_ = keep; }
    bool keepsFrames() const { return keepFrames_; }
    // The last frame presented while frames were kept (empty before the first).
    const GLFrame& lastFrame() const { return lastFrame_; }
    // Whether the game's own picture is kept, for frames made without GL over it; kept or not, the
    // frames presented are. It is kept on the GPU, in a texture of the context it was drawn in.
    void setKeepGameFrames(bool keep) { keepGameFrames_ = keep; }
    // Called with the game's framebuffer bound before windows are drawn over it: while game frames
    // are kept, its picture is copied then, for the next present to keep as the game frame.
    void keepGameFrame(int width, int height);
    // Reads the kept picture back into lastGameFrame, placed where frames lie now, when a newer
    // one was copied or the placement changed since; called with the context it was copied in
    // current. The only read of it to the CPU: made when a frame
    // is composed without GL, not with every frame.
    const GLFrame& readGameFrame();
    // Reads the picture back (as readGameFrame) and deletes its texture, in the current context,
    // which must be the one it was copied in; for when that context's GL goes. lastGameFrame keeps
    // the picture.
    void releaseGL();
    // The picture of the last framebuffer presented, without what was drawn over it after
    // keepGameFrame, placed as it was at the last read back (empty before the first or while
    // game frames are not kept). Frames made without GL leave it as it is.
    const GLFrame& lastGameFrame() const { return gameFrame_; }
    // Frames read from GL to the CPU so far: the presented ones while frames are kept, the game's
    // when read back.
    int readBackCount() const { return readBacks_; }
    bool writeLastFrame(const std::string& path, std::string* error = nullptr) const;

private:
    int presentCount_ = 0;
    bool keepFrames_ = false;
    int placementX_ = 0;
    int placementY_ = 0;
    GLFrame lastFrame_;
    GLFrame gameFrame_;
    bool keepGameFrames_ = false;
    // keepGameFrame copied the game frame for the present to come.
    bool gameFrameCopied_ = false;
    // The game's picture on the GPU: its texture, the context it lives in, its size, where
    // gameFrame_ placed it at the last read, and whether gameFrame_ already holds it.
    unsigned gameTexture_ = 0;
    void* gameTextureContext_ = nullptr;
    int gameTextureWidth_ = 0;
    int gameTextureHeight_ = 0;
    int gamePlacementX_ = 0;
    int gamePlacementY_ = 0;
    bool gameFrameStale_ = false;
    int readBacks_ = 0;
    void copyGameFrame(int width, int height);
};

// The drawable behind a GL view's layer: the size the layer shows at, in pixels, and the sink that
// shows it. A GL view's colour renderbuffer takes its storage from here.
class GLDrawable {
public:
    void setSize(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }

    // Gives the renderbuffer bound to GL_RENDERBUFFER colour storage of the drawable's size:
    // GL_RGBA8_OES where the context offers it, else GL_RGBA4. False (storage unchanged) when no
    // renderbuffer is bound, the size is empty or beyond GL_MAX_RENDERBUFFER_SIZE, or GL refuses.
    bool storeRenderbuffer();
    int storedWidth() const { return storedWidth_; }
    int storedHeight() const { return storedHeight_; }

    // Shows the frame held by the bound framebuffer at the stored size. False before storage.
    bool present();

    FrameSink& sink() { return *sink_; }
    const FrameSink& sink() const { return *sink_; }
    // The sink, for a host that shows frames after the drawable has gone.
    const std::shared_ptr<FrameSink>& sharedSink() const { return sink_; }

private:
    int width_ = 0;
    int height_ = 0;
    int storedWidth_ = 0;
    int storedHeight_ = 0;
    std::shared_ptr<FrameSink> sink_ = std::make_shared<FrameSink>();
};

}  // namespace platform
