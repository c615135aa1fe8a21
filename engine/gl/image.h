// The native image behind the script class Image: a picture's header and its source (encoded bytes
// or a file path), loaded asynchronously with "onload"/"onerror" delivered on the main thread.
#pragma once

#include "engine/core/data_buffer.h"
#include "engine/core/script/script_object.h"
#include "engine/gl/gl_names.h"
#include "engine/gl/image_codec.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace larch {

// What a load learned about a picture. Gathered on a worker without touching the image, then
// applied to it on the main thread.
struct ImageHeader {
    bool ok = false;
    int width = 0;
    int height = 0;
    int components = 0;
    DataBuffer bytes;  // the encoded file, for a source in memory
    std::string path;  // for a file source
    std::shared_ptr<const void> fileHold;  // keeps a file the engine made for the source
};

class Image : public ScriptObject {
public:
    static const ScriptTypeTag kTypeTag;

    // Source kinds.
    static constexpr int kSourceNone = 0;
    static constexpr int kSourceFile = 1;
    static constexpr int kSourceMemory = 2;

    // Reference count 1, a new process-wide id, entered in the current context's image system.
    Image();
    ~Image() override;

    // Start an asynchronous load (a data URL, or base64 text before a "?"; a file path). Texts
    // beginning with an HTTP or HTTPS scheme are ignored: no task, no event. Otherwise the image is
    // retained until its "onload" or "onerror" has been called on the main thread.
    void loadByBase64(std::string_view text);
    // An owned path is a file the engine made for image sources alone (a downloaded picture): it
    // is removed once no image or texture of the context reads it any more.
    void loadByPath(std::string_view path, bool owned = false);

    // Empties the image (source, size, format) and removes it from the image system.
    void dispose();
    // Deletes the canvas renderer's texture of this image, when it has one.
    void releaseCanvasTexture();

    // Synchronous header readers (main thread, under currentLimits): the picture must decode
    // (stb_image or libpng) for success.
    bool loadFromMemory(std::span<const uint8_t> bytes);
    bool loadFromFile(std::string_view path);
    // False and nothing changed when components > 4 or the image already holds source bytes.
    bool setInfo(std::span<const uint8_t> bytes, int width, int height, int components);

    // The header of encoded bytes (kept in the result on success) or of a file. Any thread; a
    // failure logs ERROR "Could not load image " with the decoder's reason. A picture whose header
    // is over the limits fails before anything is decoded.
    static ImageHeader readHeader(DataBuffer bytes, const PictureLimits& limits = {});
    static ImageHeader readFileHeader(std::string_view path, const PictureLimits& limits = {});
    // Main thread: option "image.maxPixels" (default 64 Mi pixels) and, when a GL context is
    // current or the engine context has one, its maximum texture size for each side.
    static PictureLimits currentLimits();
    // Main thread: take a header read for a memory or file source; answers the loader's result.
    bool applyMemoryHeader(ImageHeader& header);
    bool applyFileHeader(ImageHeader& header);

    int getSourceKind() const { return sourceKind_; }
    // Null unless the source is a file.
    const char* getSourcePath() const { return sourcePath_.empty() ? nullptr : sourcePath_.c_str(); }
    // What keeps an owned source file on disk while it is held; null for any other source.
    const std::shared_ptr<const void>& sourceFileHold() const { return sourceFileHold_; }
    const uint8_t* getData() const { return sourceBytes_.data(); }
    size_t getDataLength() const { return sourceBytes_.size(); }
    std::span<const uint8_t> sourceBytes() const { return sourceBytes_.bytes(); }
    // From the format table; GL_INVALID_VALUE (1281) while the format is 0.
    GLenum getGLInternalFormat() const;
    GLenum getGLFormat() const;
    GLenum getGLType() const;

    int width() const { return width_; }
    int height() const { return height_; }
    int components() const { return components_; }
    bool isCompressed() const { return isCompressed_ != 0; }
    int format() const { return format_; }
    uint32_t imageId() const { return imageId_; }
    bool complete() const { return complete_; }
    // The texture canvases draw the image with, made by the first that does (in the GL context
    // current then, where it is deleted); -1 while there is none.
    int32_t canvasTexture() const { return canvasTexture_ ? static_cast<int32_t>(canvasTexture_.get()) : -1; }
    void setCanvasTexture(GLuint name) { canvasTexture_ = GLOwnedName(GLNameKind::Texture, name); }

    // Format codes.
    static constexpr int kFormatNone = 0;
    static constexpr int kFormatRGBA = 1;
    static constexpr int kFormatRGB = 2;
    static constexpr int kFormatLuminance = 3;
    static constexpr int kFormatLuminanceAlpha = 4;
    static int formatOfComponents(int components);

private:
    // setInfo without the copy.
    bool takeInfo(DataBuffer bytes, int width, int height, int components);
    // complete (on success), then the script object's "onload" or "onerror", then the load's
    // retain is let go by the caller.
    void fireLoadEvent(bool success);

    GLOwnedName canvasTexture_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t components_ = 0;
    int32_t isCompressed_ = 0;
    int32_t format_ = kFormatNone;
    DataBuffer sourceBytes_;
    std::string sourcePath_;
    std::shared_ptr<const void> sourceFileHold_;
    int32_t sourceKind_ = kSourceNone;
    uint32_t imageId_;
    bool complete_ = false;

    static inline uint32_t idCounter_ = 0;  // main thread only; ids are never reused
};

}  // namespace larch
