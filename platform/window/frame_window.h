// The window that shows presented frames and hears the person in front of it: frames read back
// from GL go in, pointer presses as touches and keyboard input come out. Backends: "sdl" and "none".
// The backend table and the "sdl" backend are in larch_platform_window_sdl, which only the windowed
// player links; larch_platform holds the "none" backend and no SDL.
#pragma once

#include "platform/gles/gles.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct WindowEvent {
    enum class Type { TouchBegan, TouchMoved, TouchEnded, TouchCancelled, KeyDown, TextInput, FocusGained, FocusLost,
                      MarkedText };
    Type type = Type::TouchBegan;
    // Touches: the touch's identity (the mouse is always 0) and its position in view points,
    // measured from the picture's top-left corner; moves may leave the picture.
    uint64_t touch = 0;
    float x = 0;
    float y = 0;
    // Seconds on the backend's event clock; only differences mean anything.
    double timestamp = 0;
    // KeyDown: the key's name ("Return", "Backspace", "A"); TextInput: the typed text in UTF-8;
    // MarkedText: the input method's composition in UTF-8 (empty: the composition went away).
    // Focus events: the window took or lost the keyboard focus; a touch held then is cancelled first.
    std::string text;
};

struct FrameWindowConfig {
    std::string title = "larch";
    // The view the frames picture, in points. The picture keeps this aspect and touches are
    // reported in this space. Sizes below 1 count as 1.
    float viewWidth = 1;
    float viewHeight = 1;
    // The window's first size in pixels; 0 takes the view's size.
    int width = 0;
    int height = 0;
};

class FrameWindow {
public:
    virtual ~FrameWindow() = default;

    // The backend's name in the table ("sdl", "none").
    virtual std::string_view backend() const = 0;
    // Shows the frame scaled to fit the window with its aspect kept, bars around it. The pixels
    // are copied, so the caller may reuse the frame. False, and the window unchanged, for an
    // empty frame or when the backend refuses it.
    virtual bool show(const GLFrame& frame) = 0;
    // Without waiting: the events that arrived since the last call, oldest first. A request to
    // close the window is no event: it makes isOpen() false.
    virtual std::vector<WindowEvent> pollEvents() = 0;
    // True until the person closes the window or it goes by itself; the headless backend never closes.
    virtual bool isOpen() const = 0;
    // Why the window went by itself (its display ended), for the host to end with an error; empty
    // while it is open and after the person closed it.
    virtual std::string lostReason() const { return {}; }
    // The window's pixels as shown now, top-down RGBA at the window's pixel size; empty when the
    // backend shows nothing.
    virtual GLFrame readBack() const = 0;
    // Frames show() accepted so far.
    virtual int shownCount() const = 0;
};

struct FrameWindowBackend {
    std::string_view name;
    // Null when the backend cannot run here (for example, no display): not an error.
    std::unique_ptr<FrameWindow> (*create)(const FrameWindowConfig& config);
};

// In order of preference: "sdl", then "none" (headless, always available).
std::span<const FrameWindowBackend> frameWindowBackends();

// The backend that LARCH_WINDOW names ("none" or "sdl"), else the first one that can run here.
// Null, with the reason in `error`, when the named backend is unknown or cannot run here.
std::unique_ptr<FrameWindow> createFrameWindow(const FrameWindowConfig& config, std::string* error = nullptr);

}  // namespace platform
