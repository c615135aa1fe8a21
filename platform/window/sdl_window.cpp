// The "sdl" window backend: an SDL2 window whose software renderer scales each frame to fit, and
// whose mouse and keyboard events become touches and key/text events. It draws without GL, so
// the engine's EGL contexts stay the only ones current on the thread.
#include "platform/window/window_backends.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace platform {

namespace {

bool sdlWindowEnvSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// Holds SDL's video subsystem (counted by SDL) for the window's life.
class SdlVideoSubsystem {
public:
    SdlVideoSubsystem() : ok_(SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {}
    ~SdlVideoSubsystem() {
        if (ok_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    SdlVideoSubsystem(const SdlVideoSubsystem&) = delete;
    SdlVideoSubsystem& operator=(const SdlVideoSubsystem&) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_;
};

// Xlib ends the process when the connection to the X server breaks, from inside whichever call
// noticed it, in the middle of a frame, running the static destructors under threads still at work.
// While a window stands on an X display the break is noted instead: the calls that find the
// connection broken return, and the window goes as if closed, saying why.
class X11DisplayWatch {
public:
    // Watches the display of `window` when it has one (the "x11" driver); else watches nothing.
    explicit X11DisplayWatch(SDL_Window* window) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!window || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
        display_ = info.info.x11.display;
        if (!display_) return;
        name_ = DisplayString(display_) ? DisplayString(display_) : "";
        previous_ = XSetIOErrorHandler(&X11DisplayWatch::onBroken);
        XSetIOErrorExitHandler(display_, &X11DisplayWatch::onExit, this);
    }
    // After SDL has let go of the display (it may be closed by then).
    ~X11DisplayWatch() {
        if (!display_) return;
        // Another user of SDL's video keeps the display open: Xlib's own answer is back.
        if (SDL_WasInit(SDL_INIT_VIDEO) != 0) XSetIOErrorExitHandler(display_, nullptr, nullptr);
        XSetIOErrorHandler(previous_);
    }
    X11DisplayWatch(const X11DisplayWatch&) = delete;
    X11DisplayWatch& operator=(const X11DisplayWatch&) = delete;

    // Why the display is gone; empty while it stands.
    const std::string& lost() const { return lost_; }

private:
    // Xlib calls this and then the display's exit handler; the default of either ends the process.
    static int onBroken(Display*) { return 0; }
    static void onExit(Display*, void* data) {
        auto* watch = static_cast<X11DisplayWatch*>(data);
        if (watch->lost_.empty())
            watch->lost_ = "the window's display went away (the connection to the X server " + watch->name_ + " broke)";
    }

    Display* display_ = nullptr;
    std::string name_;
    XIOErrorHandler previous_ = nullptr;
    std::string lost_;
};

struct SdlWindowDeleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};
struct SdlRendererDeleter {
    void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
};
struct SdlTextureDeleter {
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};

// Where the picture sits in an area of the given size: the view's aspect, centred.
struct SdlPictureFit {
    float x = 0;
    float y = 0;
    float scale = 1;  // area units per view point
};

class SdlFrameWindow final : public FrameWindow {
public:
    explicit SdlFrameWindow(const FrameWindowConfig& config)
        : viewWidth_(std::max(config.viewWidth, 1.0f)), viewHeight_(std::max(config.viewHeight, 1.0f)) {
        if (!video_.ok()) return;
        const int width = config.width > 0 ? config.width : static_cast<int>(std::lround(viewWidth_));
        const int height = config.height > 0 ? config.height : static_cast<int>(std::lround(viewHeight_));
        window_.reset(SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                                       height, SDL_WINDOW_RESIZABLE));
        if (!window_) return;
        windowId_ = SDL_GetWindowID(window_.get());
        watch_ = std::make_unique<X11DisplayWatch>(window_.get());
        renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
        if (!renderer_) return;
        SDL_StartTextInput();
        redraw();
    }

    bool ready() const { return renderer_ != nullptr; }

    std::string_view backend() const override { return "sdl"; }

    bool show(const GLFrame& frame) override {
        if (!isOpen()) return false;
        const size_t expected = static_cast<size_t>(std::max(frame.width, 0)) * std::max(frame.height, 0) * 4;
        if (frame.rgba.empty() || frame.rgba.size() != expected) return false;
        if (!texture_ || frame.width != textureWidth_ || frame.height != textureHeight_) {
            texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                             frame.width, frame.height));
            if (!texture_) return false;
            textureWidth_ = frame.width;
            textureHeight_ = frame.height;
            // Frames come from an opaque layer: their alpha is not the window's business.
            SDL_SetTextureBlendMode(texture_.get(), SDL_BLENDMODE_NONE);
            SDL_SetTextureScaleMode(texture_.get(), SDL_ScaleModeLinear);
        }
        if (SDL_UpdateTexture(texture_.get(), nullptr, frame.rgba.data(), frame.width * 4) != 0) return false;
        ++shown_;
        redraw();
        return true;
    }

    std::vector<WindowEvent> pollEvents() override {
        std::vector<WindowEvent> events;
        // Once the display is gone, SDL has nothing more to say.
        if (!lostReason().empty()) return events;
        SDL_Event event;
        while (SDL_PollEvent(&event)) translate(event, events);
        return events;
    }

    bool isOpen() const override { return open_ && lostReason().empty(); }

    std::string lostReason() const override { return watch_ ? watch_->lost() : std::string(); }

    GLFrame readBack() const override {
        GLFrame frame;
        int width = 0;
        int height = 0;
        if (SDL_GetRendererOutputSize(renderer_.get(), &width, &height) != 0 || width <= 0 || height <= 0)
            return frame;
        frame.width = width;
        frame.height = height;
        frame.rgba.resize(static_cast<size_t>(width) * height * 4);
        if (SDL_RenderReadPixels(renderer_.get(), nullptr, SDL_PIXELFORMAT_RGBA32, frame.rgba.data(), width * 4) != 0)
            return {};
        return frame;
    }

    int shownCount() const override { return shown_; }

private:
    SdlPictureFit fit(int areaWidth, int areaHeight) const {
        SdlPictureFit result;
        result.scale = std::min(areaWidth / viewWidth_, areaHeight / viewHeight_);
        result.x = (areaWidth - viewWidth_ * result.scale) / 2;
        result.y = (areaHeight - viewHeight_ * result.scale) / 2;
        return result;
    }

    void redraw() {
        SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
        SDL_RenderClear(renderer_.get());
        if (texture_) {
            int width = 0;
            int height = 0;
            SDL_GetRendererOutputSize(renderer_.get(), &width, &height);
            const SdlPictureFit place = fit(width, height);
            const SDL_Rect target{static_cast<int>(std::lround(place.x)), static_cast<int>(std::lround(place.y)),
                                  static_cast<int>(std::lround(viewWidth_ * place.scale)),
                                  static_cast<int>(std::lround(viewHeight_ * place.scale))};
            SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, &target);
        }
        SDL_RenderPresent(renderer_.get());
    }

    // Events pushed without a window (id 0) count as this window's: there is only one.
    bool mine(Uint32 windowId) const { return windowId == 0 || windowId == windowId_; }

    WindowEvent touchAt(WindowEvent::Type type, Uint32 timestamp, int x, int y) const {
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(window_.get(), &width, &height);
        const SdlPictureFit place = fit(width, height);
        WindowEvent touch;
        touch.type = type;
        touch.touch = 0;
        touch.x = (static_cast<float>(x) - place.x) / place.scale;
        touch.y = (static_cast<float>(y) - place.y) / place.scale;
        touch.timestamp = timestamp / 1000.0;
        return touch;
    }

    static WindowEvent plain(WindowEvent::Type type, Uint32 timestamp, std::string_view text) {
        WindowEvent event;
        event.type = type;
        event.timestamp = timestamp / 1000.0;
        event.text = text;
        return event;
    }

    void translate(const SDL_Event& event, std::vector<WindowEvent>& events) {
        switch (event.type) {
        case SDL_QUIT:
            open_ = false;
            break;
        case SDL_WINDOWEVENT:
            if (!mine(event.window.windowID)) break;
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                open_ = false;
            } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                       event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                redraw();
            } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // The release may never reach this window: the touch must not stay down.
                if (pressed_) {
                    pressed_ = false;
                    events.push_back(touchAt(WindowEvent::Type::TouchCancelled, event.window.timestamp, lastX_, lastY_));
                }
                events.push_back(plain(WindowEvent::Type::FocusLost, event.window.timestamp, {}));
            } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                events.push_back(plain(WindowEvent::Type::FocusGained, event.window.timestamp, {}));
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (!mine(event.button.windowID) || event.button.button != SDL_BUTTON_LEFT || pressed_) break;
            {
                WindowEvent touch =
                    touchAt(WindowEvent::Type::TouchBegan, event.button.timestamp, event.button.x, event.button.y);
                // A press on the bars around the picture touches nothing.
                if (touch.x < 0 || touch.y < 0 || touch.x > viewWidth_ || touch.y > viewHeight_) break;
                pressed_ = true;
                lastX_ = event.button.x;
                lastY_ = event.button.y;
                events.push_back(std::move(touch));
            }
            break;
        case SDL_MOUSEMOTION:
            if (!mine(event.motion.windowID) || !pressed_) break;
            lastX_ = event.motion.x;
            lastY_ = event.motion.y;
            events.push_back(touchAt(WindowEvent::Type::TouchMoved, event.motion.timestamp, lastX_, lastY_));
            break;
        case SDL_MOUSEBUTTONUP:
            if (!mine(event.button.windowID) || event.button.button != SDL_BUTTON_LEFT || !pressed_) break;
            pressed_ = false;
            events.push_back(
                touchAt(WindowEvent::Type::TouchEnded, event.button.timestamp, event.button.x, event.button.y));
            break;
        case SDL_KEYDOWN:
            if (!mine(event.key.windowID)) break;
            if (const char* name = SDL_GetKeyName(event.key.keysym.sym); name && *name)
                events.push_back(plain(WindowEvent::Type::KeyDown, event.key.timestamp, name));
            break;
        case SDL_TEXTINPUT:
            if (!mine(event.text.windowID) || event.text.text[0] == '\0') break;
            events.push_back(plain(WindowEvent::Type::TextInput, event.text.timestamp, event.text.text));
            break;
        case SDL_TEXTEDITING:
            if (!mine(event.edit.windowID)) break;
            events.push_back(plain(WindowEvent::Type::MarkedText, event.edit.timestamp, event.edit.text));
            break;
        default:
            break;
        }
    }

    float viewWidth_;
    float viewHeight_;
    // Declared in the order of making; destroyed in reverse. The watch outlives SDL's video, which
    // still talks to the display as it closes.
    std::unique_ptr<X11DisplayWatch> watch_;
    SdlVideoSubsystem video_;
    std::unique_ptr<SDL_Window, SdlWindowDeleter> window_;
    std::unique_ptr<SDL_Renderer, SdlRendererDeleter> renderer_;
    std::unique_ptr<SDL_Texture, SdlTextureDeleter> texture_;
    Uint32 windowId_ = 0;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    int shown_ = 0;
    bool open_ = true;
    bool pressed_ = false;
    int lastX_ = 0;
    int lastY_ = 0;
};

}  // namespace

std::unique_ptr<FrameWindow> createSdlFrameWindow(const FrameWindowConfig& config) {
    // A named driver may need no display (for example "offscreen"); otherwise SDL would fall
    // back to one that shows nothing.
    if (!sdlWindowEnvSet("SDL_VIDEODRIVER") && !sdlWindowEnvSet("DISPLAY") && !sdlWindowEnvSet("WAYLAND_DISPLAY"))
        return nullptr;
    // Without this, SDL backs the window's surface with a GL renderer of its own, which would
    // take the thread's current context from the engine.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    auto window = std::make_unique<SdlFrameWindow>(config);
    if (!window->ready()) return nullptr;
    return window;
}

}  // namespace platform
