// Image headers, sources, the asynchronous loads and their events.
#include "engine/gl/image.h"

#include "engine/core/async_task_system.h"
#include "engine/core/base64.h"
#include "engine/core/logger.h"
#include "engine/core/native_context.h"
#include "engine/core/options.h"
#include "engine/core/platform_files.h"
#include "engine/core/url.h"
#include "engine/gl/gl_context.h"
#include "engine/gl/image_codec.h"
#include "engine/gl/image_system.h"
#include "engine/services/fs/file_system.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <utility>

namespace larch {
namespace {

// Turns encoded pictures into image headers and applies them to Image objects, either at once or
// through an asynchronous task. A load copies its input and the current limits into an
// ImageLoadWork on the calling thread; the worker fills in the header there without touching the
// image. The completion then applies the header and fires "onload" or "onerror". The synchronous
// loaders go through the same readHeader and apply steps but fire no event. Pixels are not kept:
// an image holds its encoded bytes or a file path, plus size and format.
void imageLogLoadFailure(const char* reason) {
    LARCH_LOGE("%s%s", "Could not load image ", reason ? reason : "");
}

// The three format arguments of a glTexImage2D call. ES 2 wants internalFormat and format to be
// equal, as they are in each row.
struct ImageFormatRow {
    GLenum internalFormat;
    GLenum format;
    GLenum type;
};

ImageFormatRow imageFormatRow(int code) {
    switch (code) {
    case Image::kFormatRGBA:
        return {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE};
    case Image::kFormatRGB:
        return {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE};
    case Image::kFormatLuminance:
        return {GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE};
    case Image::kFormatLuminanceAlpha:
        return {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE};
    default:
        return {GL_INVALID_VALUE, GL_INVALID_VALUE, GL_INVALID_VALUE};
    }
}

// The worker's half of a load: it sees only this record, never the image.
struct ImageLoadWork {
    // An owned copy, since the caller's string_view may be gone by the time the worker runs.
    std::string text;
    // Taken before the task is queued, because currentLimits looks at the current GL and engine
    // contexts, which belong to the main thread.
    PictureLimits limits;
    ImageHeader header;
    // Keeps an owned file on disk between the request and the moment the image takes over the
    // hold.
    std::shared_ptr<const void> fileHold;
};

// Logs the refusal of a picture over the limits; true when its size is allowed.
bool imageSizeAllowed(const PictureLimits& limits, int width, int height) {
    if (limits.allows(width, height)) return true;
    const std::string reason = "picture of " + std::to_string(width) + "x" + std::to_string(height) +
                               " over the size limit";
    imageLogLoadFailure(reason.c_str());
    return false;
}

}  // namespace

const ScriptTypeTag Image::kTypeTag{"Image", &ScriptObject::kTypeTag};

// Ids start at 1, as the counter is raised before it is read. Without a current image system the
// image still works but is not registered.
Image::Image() : ScriptObject(kTypeTag), imageId_(++idCounter_) {
    if (ImageSystem* system = ImageSystem::current()) system->registerImage(this);
}

Image::~Image() {
    // dispose leaves the canvas texture alone, so it has to be released separately.
    releaseCanvasTexture();
    dispose();
}

void Image::releaseCanvasTexture() { canvasTexture_.reset(); }

// With the source bytes gone, takeInfo accepts a new picture again. The destructor calls this too,
// so an image disposed of earlier is unregistered a second time.
void Image::dispose() {
    sourceBytes_.clear();
    width_ = height_ = components_ = isCompressed_ = 0;
    format_ = kFormatNone;
    sourcePath_.clear();
    sourceFileHold_.reset();
    if (ImageSystem* system = ImageSystem::current()) system->unregisterImage(this);
}

// For example, 3 components give kFormatRGB, which imageFormatRow turns into GL_RGB with
// GL_UNSIGNED_BYTE. Zero or a negative count gives kFormatNone.
int Image::formatOfComponents(int components) {
    switch (components) {
    case 1:
        return kFormatLuminance;
    case 2:
        return kFormatLuminanceAlpha;
    case 3:
        return kFormatRGB;
    case 4:
        return kFormatRGBA;
    default:
        return kFormatNone;
    }
}

GLenum Image::getGLInternalFormat() const { return imageFormatRow(format_).internalFormat; }
GLenum Image::getGLFormat() const { return imageFormatRow(format_).format; }
GLenum Image::getGLType() const { return imageFormatRow(format_).type; }

bool Image::setInfo(std::span<const uint8_t> bytes, int width, int height, int components) {
    // The same test as in takeInfo, made early so that a refused call does not copy the bytes
    // first.
    if (components > 4 || !sourceBytes_.empty()) return false;
    DataBuffer copy;
    if (!bytes.empty() && !copy.assign(bytes.data(), bytes.size())) return false;
    return takeInfo(std::move(copy), width, height, components);
}

// Leaves the source kind and path to the caller. Only held bytes block a new header: a file source
// passes an empty buffer, so it can be replaced without dispose.
bool Image::takeInfo(DataBuffer bytes, int width, int height, int components) {
    if (components > 4 || !sourceBytes_.empty()) return false;
    sourceBytes_ = std::move(bytes);
    width_ = width;
    height_ = height;
    components_ = components;
    format_ = formatOfComponents(components);
    return true;
}

PictureLimits Image::currentLimits() {
    PictureLimits limits;
    const int maxPixels = Options::getInt(kMaxPicturePixelsOption, kDefaultMaxPicturePixels);
    // Clamped before the cast: a negative option such as -1 would otherwise become an enormous
    // unsigned limit.
    limits.maxPixels = static_cast<uint64_t>(std::max(maxPixels, 0));
    GLContext* gl = GLContext::current();
    if (!gl) {
        NativeContext* context = NativeContext::current();
        gl = context ? context->glContext.get() : nullptr;
    }
    // A size of 0 or less says nothing about the device, so the default side limit stays.
    if (gl && gl->maxTextureSize > 0) limits.maxSide = gl->maxTextureSize;
    return limits;
}

ImageHeader Image::readHeader(DataBuffer bytes, const PictureLimits& limits) {
    ImageHeader header;
    // stb_image takes the length as an int, so a longer buffer could not be described to it.
    if (bytes.size() > static_cast<size_t>(INT_MAX)) {
        imageLogLoadFailure("too large");
        return header;
    }
    int width = 0, height = 0, components = 0;
    // A size that cannot be read is not yet a failure; the full decode below gets the same limits
    // and settles it.
    if (ImageCodec::readPictureSize(bytes.bytes(), &width, &height) && !imageSizeAllowed(limits, width, height))
        return header;
    // Decoded whole once: what no decoder reads ends in "onerror", and a picture cut short reports
    // the alpha channel its missing rows need.
    if (!ImageCodec::probeDecode(bytes.bytes(), &width, &height, &components, limits)) {
        imageLogLoadFailure(stbi_failure_reason());
        return header;
    }
    // The bytes are moved last, once the decoder no longer reads from them.
    header.ok = true;
    header.width = width;
    header.height = height;
    header.components = components;
    header.bytes = std::move(bytes);
    return header;
}

ImageHeader Image::readFileHeader(std::string_view path, const PictureLimits& limits) {
    const std::string name(path);
    DataBuffer bytes = FileSystem::readFile(name, true);
    // An empty file ends here as well, with the same message as one that cannot be read.
    if (bytes.empty()) {
        imageLogLoadFailure("can't fopen");
        return {};
    }
    ImageHeader header = readHeader(std::move(bytes), limits);
    // A file source keeps only its path; the bytes are read again when pixels are needed.
    header.bytes.clear();
    if (header.ok) header.path = name;
    return header;
}

bool Image::applyMemoryHeader(ImageHeader& header) {
    if (!header.ok) return false;
    takeInfo(std::move(header.bytes), header.width, header.height, header.components);
    sourceKind_ = kSourceMemory;
    return !sourceBytes_.empty();
}

bool Image::applyFileHeader(ImageHeader& header) {
    if (!header.ok) return false;
    // The empty buffer keeps sourceBytes_ empty, so another file header can be applied later.
    takeInfo({}, header.width, header.height, header.components);
    sourcePath_ = header.path;
    // Replaces any earlier hold, which lets go of the previous file unless something else still
    // shares it.
    sourceFileHold_ = std::move(header.fileHold);
    sourceKind_ = kSourceFile;
    return true;
}

bool Image::loadFromMemory(std::span<const uint8_t> bytes) {
    DataBuffer copy;
    if (!bytes.empty() && !copy.assign(bytes.data(), bytes.size())) return false;
    ImageHeader header = readHeader(std::move(copy), currentLimits());
    return applyMemoryHeader(header);
}

bool Image::loadFromFile(std::string_view path) {
    ImageHeader header = readFileHeader(path, currentLimits());
    return applyFileHeader(header);
}

// complete_ is set before the call so that the handler already sees it. After a failure it stays
// false, as the load set it at its start.
void Image::fireLoadEvent(bool success) {
    if (success) complete_ = true;
    ScriptObject::invoke(this, kValueUndefined, success ? "onload" : "onerror");
}

void Image::loadByBase64(std::string_view text) {
    if (isHttpUrl(text)) return;  // web addresses are loaded by the network layer, never here
    complete_ = false;
    auto work = std::make_shared<ImageLoadWork>();
    work->text.assign(text);
    work->limits = currentLimits();
    // The first function is the completion and the last is the worker's part. They share one work
    // record, and the reference captured by the completion keeps the image alive until the event
    // has fired.
    AsyncTaskSystem::addTask(
        [image = ObjectRef<Image>(this), work](int64_t) mutable {
            // Only this load's outcome decides the event, whatever the image held before.
            const bool loaded = image->applyMemoryHeader(work->header);
            image->fireLoadEvent(loaded);
            // Ends the load's retain here on the main thread, not whenever the task happens to
            // destroy its function.
            image.reset();
        },
        0,
        [work] {
            const std::string_view payload = ImageCodec::extractDataUrlPayload(work->text);
            // Returning early leaves header.ok false, which the completion turns into "onerror".
            if (payload.empty()) return;
            const std::string decoded = Base64::decode(payload);
            DataBuffer bytes;
            bytes.assign(decoded.data(), decoded.size());
            work->header = readHeader(std::move(bytes), work->limits);
        });
}

void Image::loadByPath(std::string_view path, bool owned) {
    if (isHttpUrl(path)) return;
    complete_ = false;
    auto work = std::make_shared<ImageLoadWork>();
    work->text.assign(path);
    work->limits = currentLimits();
    ImageSystem* system = owned ? ImageSystem::current() : nullptr;
    // Taken before the task is queued, so the file cannot be removed while the load waits its
    // turn.
    if (system) work->fileHold = system->holdOwnedFile(path);
    AsyncTaskSystem::addTask(
        [image = ObjectRef<Image>(this), work](int64_t) mutable {
            // A picture that failed lets go of its file with the load.
            work->header.fileHold = std::move(work->fileHold);
            const bool loaded = image->applyFileHeader(work->header);
            image->fireLoadEvent(loaded);
            image.reset();
        },
        0,
        [work] {
            // A path that is not a file is logged at debug level and leaves the header not ok, so
            // the script still gets "onerror".
            if (FileSystem::isFile(work->text))
                work->header = readFileHeader(work->text, work->limits);
            else
                LARCH_LOGD("------>>>>>>>>> %s", work->text.c_str());
        });
}

}  // namespace larch
