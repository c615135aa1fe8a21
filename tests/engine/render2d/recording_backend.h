// A vector-graphics backend that records what the context hands it, for tests without GL.
#pragma once

#include "engine/render2d/image_draw_command.h"
#include "engine/render2d/text_rasterizer.h"
#include "engine/render2d/vg_backend.h"

#include <map>
#include <string>
#include <vector>

namespace larch::vgtest {

// Stands in for a GL backend by writing down what it is asked to do. Draw, clip and flush calls
// each append one record, in order of arrival, to a log that the test owns, while textures are
// kept there as plain bytes under their ids. Fields that an operation doesn't supply keep their
// defaults, so a test should read only those that belong to the operation named in the record.
struct RecordedCall {
    std::string op;  // "fill", "stroke", "coverage", "clip", "resetClip", "text", "image", "flush"
    VGPaint paint;
    VGCompositeState composite;
    float fringe = 0;
    float strokeWidth = 0;
    std::array<float, 4> bounds{};
    std::vector<VGPath> paths;
    std::vector<VGVertex> verts;
    std::vector<VGPoint> points;
    // Coverage: the mask over `bounds`, rows top down.
    std::vector<uint8_t> mask;
    bool flip = false;
};

// Holds only a reference to the log, which must outlive the backend; in return the test can still
// read it after the backend is gone. Scissors are dropped in every method, so tests can't check
// them here.
class RecordingBackend : public VGBackend {
public:
    struct Log {
        std::vector<RecordedCall> calls;
        std::map<int, std::vector<uint8_t>> textures;  // live textures by id
        std::vector<int> deleted;
        std::vector<std::vector<int>> liveAtFlush;  // ids alive when each flush came
        // Raised before use, so the first texture gets id 1 and 0 is never handed out.
        int nextId = 0;
        float viewWidth = 0, viewHeight = 0;
    };

    explicit RecordingBackend(Log& log) : log_(log) {}

    bool create() override { return true; }
    int createTexture(int type, int width, int height, int, const uint8_t* data) override {
        // Four bytes a pixel for RGBA and one for any other type: 8 × 4 pixels take 128 or 32
        // bytes. Widening before multiplying keeps large sizes from overflowing int.
        const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * (type == kVGTextureRGBA ? 4 : 1);
        // The pixels are copied, so the caller's buffer may go away; without data the texture is
        // all zeros.
        log_.textures[++log_.nextId] = data ? std::vector<uint8_t>(data, data + bytes) : std::vector<uint8_t>(bytes);
        return log_.nextId;
    }
    // An unknown id erases nothing but is still logged, so a double deletion shows as a repeated
    // id.
    void deleteTexture(int image) override {
        log_.textures.erase(image);
        log_.deleted.push_back(image);
    }
    // Only the latest size is kept, and no call is recorded.
    void viewport(float width, float height, float) override {
        log_.viewWidth = width;
        log_.viewHeight = height;
    }
    void flush(bool flip) override {
        RecordedCall call;
        call.op = "flush";
        call.flip = flip;
        log_.calls.push_back(call);
        // Adds one list for each flush, so the nth list belongs to the nth "flush" record. The map
        // is ordered, so the ids come out ascending. A texture deleted too early is missing from
        // its flush's list.
        std::vector<int> live;
        for (const auto& [id, _] : log_.textures) live.push_back(id);
        log_.liveAtFlush.push_back(live);
    }
    void fill(const VGPaint& paint, const VGCompositeState& composite, const VGScissor&, float fringe,
              const std::array<float, 4>& bounds, const VGPathCache& cache, bool) override {
        record("fill", paint, composite, fringe, 0, bounds, cache);
    }
    // Takes the bounds from the path cache, whereas fill records those passed by the caller.
    void stroke(const VGPaint& paint, const VGCompositeState& composite, const VGScissor&, float fringe, float width,
                const VGPathCache& cache) override {
        record("stroke", paint, composite, fringe, width, cache.bounds, cache);
    }
    bool clip(const VGPathCache& cache, bool) override {
        record("clip", {}, {}, 0, 0, cache.bounds, cache);
        return true;
    }
    // Only the call's place in the order is kept, not the mask.
    bool clipMask(std::shared_ptr<const VGCoverageMask>) override {
        simple("clipMask", {});
        return true;
    }
    void resetClip() override { simple("resetClip", {}); }
    // Ownership of the command ends here: it is destroyed with the call, and just the paint is
    // recorded.
    void textCommand(std::unique_ptr<TextDrawCommand>, const VGPaint& paint, const VGCompositeState&,
                     const VGScissor&) override {
        simple("text", paint);
    }
    void imageCommand(std::unique_ptr<ImageDrawCommand>, const VGPaint& paint, const VGCompositeState&,
                      const VGScissor&) override {
        simple("image", paint);
    }
    bool coverage(const VGPaint& paint, const VGCompositeState& composite, const VGScissor&,
                  VGCoverageMask mask) override {
        RecordedCall call;
        call.op = "coverage";
        call.paint = paint;
        call.composite = composite;
        // Corners rather than a size: a 10 × 4 mask at (3, 5) gives {3, 5, 13, 9}.
        call.bounds = {static_cast<float>(mask.x), static_cast<float>(mask.y), static_cast<float>(mask.x + mask.width),
                       static_cast<float>(mask.y + mask.height)};
        // The mask came by value, so its pixels can be moved out without a copy.
        call.mask = std::move(mask.alpha);
        log_.calls.push_back(std::move(call));
        return true;
    }

private:
    void simple(const char* op, const VGPaint& paint) {
        RecordedCall call;
        call.op = op;
        call.paint = paint;
        log_.calls.push_back(std::move(call));
    }
    // Copies the geometry out of the cache, so later changes to the cache don't reach the log.
    void record(const char* op, const VGPaint& paint, const VGCompositeState& composite, float fringe, float width,
                const std::array<float, 4>& bounds, const VGPathCache& cache) {
        RecordedCall call;
        call.op = op;
        call.paint = paint;
        call.composite = composite;
        call.fringe = fringe;
        call.strokeWidth = width;
        call.bounds = bounds;
        call.paths = cache.paths;
        call.verts = cache.verts;
        call.points = cache.points;
        log_.calls.push_back(std::move(call));
    }

    Log& log_;
};

}  // namespace larch::vgtest
