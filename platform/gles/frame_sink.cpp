// Read-back of the bound framebuffer and the sink that presented frames go to.
#include "platform/gles/egl_internal.h"
#include "platform/gles/gles.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace platform {

GLFrame readFramebuffer(int width, int height) {
    GLFrame frame;
    readFramebufferInto(frame, width, height);
    return frame;
}

void readFramebufferInto(GLFrame& frame, int width, int height) {
    if (width <= 0 || height <= 0) {
        frame = GLFrame{};
        return;
    }
    frame.width = width;
    frame.height = height;
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    frame.rgba.resize(rowBytes * static_cast<size_t>(height));

    // The engine may leave any pack alignment; rows here are tightly packed.
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, frame.rgba.data());
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);

    // GL's rows run bottom-up; pictures run top-down.
    std::vector<uint8_t> row(rowBytes);
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = frame.rgba.data() + rowBytes * static_cast<size_t>(top);
        uint8_t* b = frame.rgba.data() + rowBytes * static_cast<size_t>(bottom);
        std::memcpy(row.data(), a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, row.data(), rowBytes);
    }
}

namespace {

// `frame` moved by (x, y) pixels within its own size, opaque black where it leaves the screen bare.
void placeFrame(GLFrame& frame, int x, int y) {
    if ((x == 0 && y == 0) || frame.width <= 0 || frame.height <= 0) return;
    const size_t rowBytes = static_cast<size_t>(frame.width) * 4;
    std::vector<uint8_t> placed(frame.rgba.size(), 0);
    for (size_t at = 3; at < placed.size(); at += 4) placed[at] = 255;
    // Both offsets within (-side, side), so the sums below stay in range.
    const long dx = std::clamp<long>(x, -frame.width, frame.width);
    const long dy = std::clamp<long>(y, -frame.height, frame.height);
    const long fromX = std::max(0L, -dx), toX = std::max(0L, dx);
    const long columns = frame.width - std::abs(dx);
    for (long row = std::max(0L, -dy); columns > 0 && row < frame.height && row + dy < frame.height; ++row) {
        std::memcpy(placed.data() + rowBytes * static_cast<size_t>(row + dy) + static_cast<size_t>(toX) * 4,
                    frame.rgba.data() + rowBytes * static_cast<size_t>(row) + static_cast<size_t>(fromX) * 4,
                    static_cast<size_t>(columns) * 4);
    }
    frame.rgba.swap(placed);
}

}  // namespace

FrameSink::~FrameSink() {
    if (gameTexture_ != 0 && eglGetCurrentContext() == gameTextureContext_) {
        const GLuint texture = gameTexture_;
        glDeleteTextures(1, &texture);
    }
}

void FrameSink::copyGameFrame(int width, int height) {
    if (width <= 0 || height <= 0) return;
    void* const context = eglGetCurrentContext();
    if (context == EGL_NO_CONTEXT) return;
    // A texture of another context (a game before this one) cannot be reached from here.
    if (gameTexture_ != 0 && context != gameTextureContext_) gameTexture_ = 0;
    // The engine keeps a record of GL's bindings: what is bound here is put back as it was.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    if (gameTexture_ == 0) {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        if (texture == 0) return;
        gameTexture_ = texture;
        gameTextureContext_ = context;
        gameTextureWidth_ = gameTextureHeight_ = 0;
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    } else {
        glBindTexture(GL_TEXTURE_2D, gameTexture_);
    }
    if (width != gameTextureWidth_ || height != gameTextureHeight_) {
        glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, width, height, 0);
        gameTextureWidth_ = width;
        gameTextureHeight_ = height;
    } else {
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    gameFrameStale_ = true;
}

void FrameSink::keepGameFrame(int width, int height) {
    if (!keepGameFrames_) return;
    copyGameFrame(width, height);
    gameFrameCopied_ = true;
}

void FrameSink::present(int width, int height) {
    ++presentCount_;
    const bool gameFrameCopied = std::exchange(gameFrameCopied_, false);
    if (keepFrames_) {
        readFramebufferInto(lastFrame_, width, height);
        placeFrame(lastFrame_, placementX_, placementY_);
        ++readBacks_;
    }
    // Nothing was drawn over the game: the frame is its picture.
    if (!gameFrameCopied && keepGameFrames_) copyGameFrame(width, height);
}

const GLFrame& FrameSink::readGameFrame() {
    // The texture holds the view's own pixels: a view moved since (by the keyboard) takes its
    // picture with it, though the game drew nothing new.
    const bool moved = gamePlacementX_ != placementX_ || gamePlacementY_ != placementY_;
    if ((!gameFrameStale_ && !moved) || gameTexture_ == 0 || eglGetCurrentContext() != gameTextureContext_)
        return gameFrame_;
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gameTexture_, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        readFramebufferInto(gameFrame_, gameTextureWidth_, gameTextureHeight_);
        placeFrame(gameFrame_, placementX_, placementY_);
        gamePlacementX_ = placementX_;
        gamePlacementY_ = placementY_;
        ++readBacks_;
        gameFrameStale_ = false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
    glDeleteFramebuffers(1, &framebuffer);
    return gameFrame_;
}

void FrameSink::releaseGL() {
    if (gameTexture_ == 0) return;
    readGameFrame();
    if (eglGetCurrentContext() == gameTextureContext_) {
        const GLuint texture = gameTexture_;
        glDeleteTextures(1, &texture);
    }
    gameTexture_ = 0;
    gameTextureContext_ = nullptr;
    gameTextureWidth_ = gameTextureHeight_ = 0;
    gameFrameStale_ = false;
}

void FrameSink::present(GLFrame frame) {
    ++presentCount_;
    if (keepFrames_) lastFrame_ = std::move(frame);
}

bool FrameSink::writeLastFrame(const std::string& path, std::string* error) const {
    if (lastFrame_.rgba.empty()) {
        if (error) *error = "no frame has been kept";
        return false;
    }
    return writePng(path, lastFrame_, error);
}

}  // namespace platform
