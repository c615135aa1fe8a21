// The context's registry of WebGL textures: uploads from images that remember their source, the
// drop to a 1×1 placeholder under memory pressure and the re-decode from the source file, and the
// guarded texture upload (size warning, unpack alignment). Main thread only.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace larch {

class GLContext;
class Image;

// The texture record's part that this registry keeps: its GL name, how it was last filled from an
// image, and the registry's flags. The WebGL texture record derives from it.
class CachedTexture {
public:
    // Stores the upload and clears the stamp and the queued, dropped and placeholder flags.
    void setUploadInfo(GLenum target, GLint level, GLenum format, int width, int height, GLenum type,
                       bool premultiplyAlpha, bool flipY);
    void setFrameStamp(int32_t stamp) { frameStamp = stamp; }
    void setQueued(bool flag) { queued = flag; }
    void setDropped(bool flag) { dropped = flag; }
    void setPlaceholder(bool flag) { placeholder = flag; }
    // A non-empty path makes the texture droppable for good.
    void setSourcePath(std::string_view path);

    GLuint name = 0;
    GLenum target = 0;
    GLenum format = 0;
    GLint level = 0;
    GLenum type = 0;
    bool flipY = false;
    bool premultiplyAlpha = false;
    int width = -1;
    int height = -1;
    int32_t frameStamp = 0;
    bool queued = false;
    bool dropped = false;
    bool placeholder = false;
    bool droppable = false;
    std::string sourcePath;
    // Keeps an owned source file on disk for a later restore (Image::sourceFileHold).
    std::shared_ptr<const void> sourceHold;

protected:
    CachedTexture() = default;
    ~CachedTexture() = default;
    CachedTexture(const CachedTexture&) = default;
    CachedTexture& operator=(const CachedTexture&) = default;
};

class ImageCache {
public:
    // Microseconds on a monotonic clock; the restore pass measures its budget with it.
    using Clock = std::function<int64_t()>;

    ImageCache();
    // Forgets every texture; releases and deletes none.
    ~ImageCache();
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    // WebGL texture creation; deletion and destruction (which also forget it as the bound texture).
    void registerTexture(CachedTexture* texture);
    void unregisterTexture(CachedTexture* texture);
    // WebGL bindTexture.
    void setBoundTexture(CachedTexture* texture) { boundTexture_ = texture; }
    CachedTexture* boundTexture() const { return boundTexture_; }

    // Uploads the image into the bound texture (decoded into `type` with the flags applied) and
    // records where its pixels came from; GL running out of memory leaves the 1×1 placeholder. With
    // no bound texture it does nothing but log a WARNING.
    void texImage2DFromImage(GLenum target, GLint level, GLenum format, GLenum type, const Image* image,
                             bool premultiplyAlpha, bool flipY);
    // glTexImage2D through `glContext` (made current first; may be null): WARNING
    // "The size of textrue(%d,%d) exceeds the limitted size(%d) of this device." past its maximum
    // texture size (the upload still happens), and GL_UNPACK_ALIGNMENT 1 around non-RGBA data
    // unless the recorded alignment is 1 already.
    static void texImage2D(GLContext* glContext, GLenum target, GLint level, GLint internalFormat, GLsizei width,
                           GLsizei height, GLint border, GLenum format, GLenum type, const void* pixels);
    // WebGL drawArrays and drawElements: the bound texture counts as drawn (a dropped one is queued
    // to come back).
    void drawArrays(GLenum mode, GLint first, GLsizei count);
    void drawElements(GLenum mode, GLsizei count, GLenum type, const void* offset);

    // Once per frame with the device's flag; a change to true runs the drop and restore passes, and
    // a frame without a change goes on with what the queue still holds.
    void setLowMemory(bool flag);
    // Marks droppable textures not drawn since their upload.
    void dropTextures();
    // Works through the queue: marked textures get the placeholder, drawn placeholders are decoded
    // again; stops once more than 15 ms have passed since the previous pass ended.
    void restoreTextures();

    // Replaces the clock (tests; empty: the monotonic one); the last pass counts as ending now.
    void setClock(Clock clock);
    const std::vector<CachedTexture*>& textures() const { return textures_; }
    const std::deque<CachedTexture*>& restoreQueue() const { return restoreQueue_; }
    int32_t frameStamp() const { return frameStamp_; }
    bool lowMemory() const { return lowMemory_; }

    static constexpr int64_t kRestoreBudgetMicros = 15000;

private:
    void enqueue(CachedTexture* texture);
    void markBoundDrawn();
    int64_t now() const;

    CachedTexture* boundTexture_ = nullptr;
    std::vector<CachedTexture*> textures_;
    std::deque<CachedTexture*> restoreQueue_;
    int32_t frameStamp_ = 1;
    bool lowMemory_ = false;
    int64_t lastRestoreTime_ = 0;
    Clock clock_;
};

}  // namespace larch
