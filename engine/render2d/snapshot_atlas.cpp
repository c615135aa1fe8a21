// Snapshot atlas pages: shelves of like cells, each shelf cut for one cell size.
#include "engine/render2d/snapshot_atlas.h"

#include "engine/gl/gl_state.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace larch {

namespace {

// Cells come in steps of this many pixels, so that pictures of near sizes share shelves.
constexpr int kCellStep = 8;
// Empty pixels on each side of a picture, so that linear filtering at its edge does not reach the
// neighbour.
constexpr int kBorder = 1;

// Adds both borders and rounds up to the step: 30 gives 32, 31 gives 40.
int cellSide(int pictureSide) { return (pictureSide + 2 * kBorder + kCellStep - 1) / kCellStep * kCellStep; }

}  // namespace

// One square texture cut into shelves stacked by y, each a row of equal cells. Regions share
// ownership of the page and give their cell back when they go, so the page outlives them all. Its
// bytes count in the budget from construction to destruction.
class AtlasPage {
public:
    // height is fixed when the shelf is made; the cell sizes may change while held, the number of
    // true entries in taken, is 0.
    struct Shelf {
        int y = 0;
        int height = 0;
        // The cells it is cut into now: an emptied shelf is cut again for cells no higher.
        int cellHeight = 0;
        int cellWidth = 0;
        std::vector<bool> taken;
        size_t held = 0;
    };

    AtlasPage(GLOwnedName texture, std::weak_ptr<NativeContext::Canvas2DBudget> budget)
        : texture_(std::move(texture)), budget_(std::move(budget)) {
        // Locks the member, since the parameter has been moved from. A budget already gone is
        // skipped.
        if (const auto budget = budget_.lock()) budget->liveBytes += kBytes;
    }
    ~AtlasPage() {
        if (const auto budget = budget_.lock()) {
            budget->liveBytes -= kBytes;
            budget->freed.freed(kBytes);
        }
    }
    // A copy would give the same bytes back twice.
    AtlasPage(const AtlasPage&) = delete;
    AtlasPage& operator=(const AtlasPage&) = delete;

    GLuint texture() const { return texture_.get(); }
    size_t held() const { return held_; }

    // The shelf and cell taken for a cell of width × height, when the page has room.
    std::optional<std::pair<size_t, size_t>> take(int width, int height) {
        std::optional<size_t> found;
        // A shelf already cut for this exact size comes first, then an empty one high enough, and
        // only then new height from the page.
        for (size_t i = 0; i < shelves_.size() && !found; ++i)
            if (shelves_[i].cellHeight == height && shelves_[i].cellWidth == width &&
                shelves_[i].held < shelves_[i].taken.size())
                found = i;
        for (size_t i = 0; i < shelves_.size() && !found; ++i)
            if (shelves_[i].height >= height && shelves_[i].held == 0) {
                // The shelf's own height stays, so one made for 40 and recut for 32 can serve 40
                // again once empty.
                shelves_[i].cellHeight = height;
                shelves_[i].cellWidth = width;
                shelves_[i].taken.assign(static_cast<size_t>(SnapshotAtlas::kPageSide / width), false);
                found = i;
            }
        if (!found) {
            if (nextY_ + height > SnapshotAtlas::kPageSide) return std::nullopt;
            shelves_.push_back(Shelf{nextY_, height, height, width,
                                     std::vector<bool>(static_cast<size_t>(SnapshotAtlas::kPageSide / width), false), 0});
            nextY_ += height;
            found = shelves_.size() - 1;
        }
        Shelf& shelf = shelves_[*found];
        // Each way of choosing the shelf leaves a free cell, provided width is at most kPageSide,
        // so the search ends on one.
        const auto cell = static_cast<size_t>(std::find(shelf.taken.begin(), shelf.taken.end(), false) - shelf.taken.begin());
        shelf.taken[cell] = true;
        ++shelf.held;
        ++held_;
        return std::pair{*found, cell};
    }

    // Unknown or already free cells are ignored, which keeps the counts from dropping below zero.
    void give(size_t shelf, size_t cell) {
        if (shelf >= shelves_.size() || cell >= shelves_[shelf].taken.size() || !shelves_[shelf].taken[cell]) return;
        shelves_[shelf].taken[cell] = false;
        --shelves_[shelf].held;
        --held_;
    }

    // The reference holds only until take() adds a shelf, which may move them all.
    const Shelf& shelf(size_t index) const { return shelves_[index]; }

    static constexpr size_t kBytes = size_t{SnapshotAtlas::kPageSide} * SnapshotAtlas::kPageSide * 4;

private:
    GLOwnedName texture_;
    std::weak_ptr<NativeContext::Canvas2DBudget> budget_;
    std::vector<Shelf> shelves_;
    // Where the next shelf starts; it only grows, as emptied shelves are recut rather than
    // removed.
    int nextY_ = 0;
    size_t held_ = 0;
};

AtlasRegion::AtlasRegion(std::shared_ptr<AtlasPage> page, size_t shelf, size_t cell, int x, int y, int width,
                         int height)
    : page_(std::move(page)), shelf_(shelf), cell_(cell), x_(x), y_(y), width_(width), height_(height) {}

// The body runs before page_ is released, so the page is still there to take the cell back.
AtlasRegion::~AtlasRegion() { page_->give(shelf_, cell_); }

GLuint AtlasRegion::texture() const { return page_->texture(); }

// Takes x, y, width and height as fractions of the picture and returns them as fractions of the
// page: the whole of a 30 x 30 picture at (1, 1) gives 1, 1, 30 and 30, each over kPageSide.
std::array<float, 4> AtlasRegion::pageRect(const std::array<float, 4>& r) const {
    constexpr auto side = static_cast<float>(SnapshotAtlas::kPageSide);
    const auto w = static_cast<float>(width_), h = static_cast<float>(height_);
    return {(static_cast<float>(x_) + r[0] * w) / side, (static_cast<float>(y_) + r[1] * h) / side, r[2] * w / side,
            r[3] * h / side};
}

SnapshotAtlas::SnapshotAtlas(std::weak_ptr<NativeContext::Canvas2DBudget> budget, size_t maxPages)
    : budget_(std::move(budget)), maxPages_(maxPages) {}

size_t SnapshotAtlas::heldRegions() const {
    size_t held = 0;
    for (const auto& page : pages_) held += page->held();
    return held;
}

std::shared_ptr<const AtlasRegion> SnapshotAtlas::place(int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) return nullptr;
    // Pages emptied since go back to the driver, but the first, which a game drawing small canvases
    // at all keeps using.
    for (size_t i = pages_.size(); i > 1; --i)
        if (pages_[i - 1]->held() == 0) pages_.erase(pages_.begin() + static_cast<std::ptrdiff_t>(i - 1));
    const int cellWidth = cellSide(width), cellHeight = cellSide(height);
    // Cell 2 of a shelf with 32-pixel cells puts the picture at x = 65, past the border. The
    // region keeps the picture's own size, not the cell's.
    auto placeIn = [&](const std::shared_ptr<AtlasPage>& page) -> std::shared_ptr<const AtlasRegion> {
        const auto taken = page->take(cellWidth, cellHeight);
        if (!taken) return nullptr;
        const AtlasPage::Shelf& shelf = page->shelf(taken->first);
        return std::make_shared<const AtlasRegion>(page, taken->first, taken->second,
                                                   static_cast<int>(taken->second) * cellWidth + kBorder,
                                                   shelf.y + kBorder, width, height);
    };
    for (const auto& page : pages_)
        if (auto region = placeIn(page)) return region;
    if (pages_.size() >= maxPages_) return nullptr;
    // The caller's texture binding is read here and put back after the upload, so making a page
    // does not disturb its drawing.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    GLOwnedName texture(GLNameKind::Texture, GLState::genTexture());
    GLState::bindSmoothTexture(texture.get());
    GLState::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kPageSide, kPageSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    GLState::bindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    pages_.push_back(std::make_shared<AtlasPage>(std::move(texture), budget_));
    // The new page has no shelves yet, so this opens its first at y = 0.
    return placeIn(pages_.back());
}

}  // namespace larch
