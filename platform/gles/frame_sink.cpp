// Read-back of the bound framebuffer and the sink that presented frames go to.
#include "platform/gles/gles.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstring>
#include <utility>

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

void FrameSink::present(int width, int height) {
    ++presentCount_;
    if (keepFrames_) readFramebufferInto(lastFrame_, width, height);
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
