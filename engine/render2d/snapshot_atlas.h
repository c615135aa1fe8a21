// Pages of one texture each holding many small canvas snapshots, so that drawing one small canvas
// after another binds one texture and merges into one draw call (each texture a draw binds costs
// the software rasteriser a copy of its texture state). A snapshot sits in its cell with a border
// of its own edge pixels, so that filtering at its edges reads what a texture of its own would
// give there (clamped to the edge). Main thread only, with a GL context of the engine current.
#pragma once

#include "engine/core/native_context.h"
#include "engine/gl/gl_names.h"

#include <GLES2/gl2.h>

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

namespace larch {

class AtlasPage;

// One snapshot's cell: given back to its page when the last holder lets go.
class AtlasRegion {
public:
    AtlasRegion(std::shared_ptr<AtlasPage> page, size_t shelf, size_t cell, int x, int y, int width, int height);
    ~AtlasRegion();
    AtlasRegion(const AtlasRegion&) = delete;
    AtlasRegion& operator=(const AtlasRegion&) = delete;

    GLuint texture() const;
    // The picture's first pixel in the page (inside the border) and its size.
    int x() const { return x_; }
    int y() const { return y_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // A rectangle (u, v, w, h) in fractions of the picture, as fractions of the page.
    std::array<float, 4> pageRect(const std::array<float, 4>& pictureRect) const;

private:
    std::shared_ptr<AtlasPage> page_;
    size_t shelf_ = 0;
    size_t cell_ = 0;
    int x_ = 0;
    int y_ = 0;
    int width_ = 0;
    int height_ = 0;
};

class SnapshotAtlas {
public:
    static constexpr int kPageSide = 1024;
    // Pictures up to this side go into the atlas; larger ones keep textures of their own.
    static constexpr int kMaxPictureSide = 254;
    static constexpr size_t kDefaultMaxPages = 8;

    // The pages count against `budget` (held weakly: the budget holds the atlas) while they live.
    explicit SnapshotAtlas(std::weak_ptr<NativeContext::Canvas2DBudget> budget, size_t maxPages = kDefaultMaxPages);
    SnapshotAtlas(const SnapshotAtlas&) = delete;
    SnapshotAtlas& operator=(const SnapshotAtlas&) = delete;

    // A cell for a picture of width × height, its border included; null when the picture is too
    // large or no page has room (the caller then gives the picture a texture of its own).
    std::shared_ptr<const AtlasRegion> place(int width, int height);

    // Cells held now, and pages made (for tests).
    size_t heldRegions() const;
    size_t pageCount() const { return pages_.size(); }

private:
    std::weak_ptr<NativeContext::Canvas2DBudget> budget_;
    size_t maxPages_;
    std::vector<std::shared_ptr<AtlasPage>> pages_;
};

}  // namespace larch
