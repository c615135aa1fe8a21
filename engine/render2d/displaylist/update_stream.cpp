// The update-stream executor. Every length is worked out and checked against the end of the
// stream before a command runs, so counts and strings from a script cannot make it loop or read
// outside the buffer; such a command ends the stream with an ERROR line.
#include "engine/render2d/displaylist/update_stream.h"

#include "engine/core/logger.h"
#include "engine/render2d/displaylist/bitmap_nodes.h"
#include "engine/render2d/displaylist/container_nodes.h"
#include "engine/render2d/displaylist/display_list.h"
#include "engine/render2d/displaylist/graphics_node.h"
#include "engine/render2d/displaylist/particle_node.h"
#include "engine/render2d/displaylist/text_field_node.h"

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

namespace larch {
namespace {

// The length of a command whose length the id alone fixes; 0 for variable or undefined ids.
int64_t updateFixedLength(int32_t id) {
    // Lengths are in 32-bit words and include the command id and the object id. They must agree
    // with the operands UpdateCommand reads, since its accessors do not check their index: a
    // length too small here would let them read past the command, and a wrong one would put the
    // stream out of step.
    switch (static_cast<UpdateCmd>(id)) {
    case UpdateCmd::kReleaseNode:
    case UpdateCmd::kReleaseFilter:
    case UpdateCmd::kRedrawGraphics:
    case UpdateCmd::kRelayoutText:
    case UpdateCmd::kEndFill:
    case UpdateCmd::kClearGraphics:
    case UpdateCmd::kDestroyBitmapData:
    case UpdateCmd::kSortChildren: return 2;
    case UpdateCmd::kRemoveChild:
    case UpdateCmd::kSetSortMode:
    case UpdateCmd::kSetX:
    case UpdateCmd::kSetY:
    case UpdateCmd::kSetRotation:
    case UpdateCmd::kSetScaleX:
    case UpdateCmd::kSetScaleY:
    case UpdateCmd::kSetSkewX:
    case UpdateCmd::kSetSkewY:
    case UpdateCmd::kSetAlpha:
    case UpdateCmd::kSetWidth:
    case UpdateCmd::kSetHeight:
    case UpdateCmd::kSetAnchorOffsetX:
    case UpdateCmd::kSetAnchorOffsetY:
    case UpdateCmd::kSetVisible:
    case UpdateCmd::kSetBlendMode:
    case UpdateCmd::kSetMask:
    case UpdateCmd::kSetCacheAsBitmap:
    case UpdateCmd::kSetHideText:
    case UpdateCmd::kSetFillMode:
    case UpdateCmd::kSetBitmapData:
    case UpdateCmd::kSetMeshBitmapData:
    case UpdateCmd::kSetParticleBitmapData:
    case UpdateCmd::kSetZIndex:
    case UpdateCmd::kSetSortChildren:
    case UpdateCmd::kSetTint:
    // Command, object and one operand.
    case UpdateCmd::kStopParticles: return 3;
    case UpdateCmd::kAddChildAt:
    case UpdateCmd::kSwapChildren:
    case UpdateCmd::kBeginFill:
    case UpdateCmd::kMoveTo:
    case UpdateCmd::kLineTo: return 4;
    case UpdateCmd::kLineStyle:
    case UpdateCmd::kDrawCircle: return 5;
    case UpdateCmd::kSetScale9Grid:
    case UpdateCmd::kSetMaskRect:
    case UpdateCmd::kSetScrollRect:
    case UpdateCmd::kSetFilterPadding:
    case UpdateCmd::kDrawRect:
    case UpdateCmd::kDrawEllipse:
    case UpdateCmd::kCurveTo: return 6;
    case UpdateCmd::kSetMatrix:
    case UpdateCmd::kDrawRoundRect:
    case UpdateCmd::kCubicCurveTo:
    case UpdateCmd::kDrawArc: return 8;
    // The two ids and the 11 floats that setTextureRegion reads.
    case UpdateCmd::kSetTextureRegion: return 13;
    // Not an error yet: updateCommandLength goes on to the counted commands and the two special
    // ones.
    default: return 0;
    }
}

// Word index of the count operand and the length as a function of it, for counted commands.
struct CountedLength {
    // The length is perItem × count + fixed, where fixed covers the ids, the count itself and the
    // other operands that are there once.
    size_t countAt;
    int64_t perItem;
    int64_t fixed;
};

// Fills out and returns true for a command that carries a count. The layouts must match the word
// offsets used in runPlacement, runGraphics, runFilter and runParticles.
bool countedLength(int32_t id, CountedLength& out) {
    switch (static_cast<UpdateCmd>(id)) {
    case UpdateCmd::kSetFilters:
    case UpdateCmd::kSetMeshVertices:
    case UpdateCmd::kSetMeshUvs:
    case UpdateCmd::kSetMeshIndices:
    case UpdateCmd::kSetFilterUniformData:
    case UpdateCmd::kSetParticleParameters:
    // Command, object, count, then one word per item from word 3.
    case UpdateCmd::kStartParticles: out = {2, 1, 3}; return true;
    // The property number stands in word 3, after the count, and is not counted; the values start
    // at word 4.
    case UpdateCmd::kSetTextProperty: out = {2, 1, 4}; return true;
    case UpdateCmd::kSetFilterUniform: out = {3, 1, 4}; return true;
    // Four words, then two per item and six more: 3 items make 2 × 3 + 10 = 16 words, of which
    // runGraphics passes on the last 12.
    case UpdateCmd::kBeginGradientFill: out = {3, 2, 10}; return true;
    // Ten words per quad after command, node, bitmap data and count: 2 quads make 24 words.
    case UpdateCmd::kSetBatchQuads: out = {3, 10, 4}; return true;
    default: return false;
    }
}

// An id that is not known and a command with bad operands are kept apart, because executeCommands
// reports and returns them differently.
enum class LengthStatus { kOk, kUndefined, kMalformed };

// The length of the command at the start of rest (the words up to the end of the stream).
LengthStatus updateCommandLength(std::span<const int32_t> rest, int64_t& length) {
    // The caller passes at least one word, so reading the id needs no check.
    const int32_t id = rest[0];
    length = updateFixedLength(id);
    if (length > 0) return LengthStatus::kOk;
    CountedLength counted{};
    if (countedLength(id, counted)) {
        // The count word may itself lie beyond the end of the stream, so its presence is checked
        // before it is read.
        if (rest.size() <= counted.countAt) return LengthStatus::kMalformed;
        const int32_t n = rest[counted.countAt];
        if (n < 0) return LengthStatus::kMalformed;
        // Computed in 64 bits: a count near the 32-bit limit times 10 would overflow an int32_t
        // and could come out small. kOk does not mean that the command fits; executeCommands
        // compares the length with the words left.
        length = counted.perItem * n + counted.fixed;
        return LengthStatus::kOk;
    }
    if (id == static_cast<int32_t>(UpdateCmd::kSetBitmapDataSource)) {
        if (rest.size() <= 2) return LengthStatus::kMalformed;
        // A negative source kind means "no source" and leaves out the id word; run() uses the same
        // test before it reads word 3.
        length = rest[2] >= 0 ? 4 : 3;
        return LengthStatus::kOk;
    }
    if (id == static_cast<int32_t>(UpdateCmd::kSetFilterShaders)) {
        // Three inline strings from the fourth word; each must end inside the stream.
        size_t position = 3;
        // The strings are decoded here just to learn how many words each takes, and decoded again
        // in runFilter when the command runs.
        for (int i = 0; i < 3; ++i) {
            std::string ignored;
            size_t used = 0;
            if (position >= rest.size() || !readInlineString(rest.subspan(position), ignored, used)) {
                return LengthStatus::kMalformed;
            }
            position += used;
        }
        length = static_cast<int64_t>(position);
        return LengthStatus::kOk;
    }
    // The id is in none of the tables, so there is no telling where the next command would start.
    return LengthStatus::kUndefined;
}

// The kinds of object a command names by id, in the display list's numbering of missing ids.
enum class Named : int { kNode, kFilter, kBitmapData };

const char* namedKind(Named kind) {
    switch (kind) {
    case Named::kNode: return "node";
    case Named::kFilter: return "filter";
    default: return "bitmap data";
    }
}

// Executes one command. The words span just that command: word 0 is its id, word 1 the object it
// addresses, operands follow. The accessors index without a check and rely on updateCommandLength
// having covered each word the handlers read. run() picks a handler by group; lookups of ids that
// name nothing give null and the command then has no effect on that object.
class UpdateCommand {
public:
    UpdateCommand(DisplayList& list, std::span<const int32_t> words) : list_(list), words_(words) {}

    void run();

private:
    int32_t i(size_t k) const { return words_[k]; }
    // Floats travel as their bit patterns in the integer words: 0x3F800000 reads as 1.0.
    float f(size_t k) const { return std::bit_cast<float>(words_[k]); }
    // Exactly 1 is true; other nonzero values are false.
    bool flag(size_t k) const { return words_[k] == 1; }
    std::vector<float> floats(size_t from, size_t count) const {
        std::vector<float> out(count);
        for (size_t k = 0; k < count; ++k) out[k] = f(from + k);
        return out;
    }
    // The lookups of the ids in word k; an id that names nothing is told (once per id).
    DisplayNode* node(size_t k) const { return namedNode(i(k)); }
    // Takes the id itself rather than a word index, so that setMask can use it for the id it was
    // handed.
    DisplayNode* namedNode(int32_t id) const {
        DisplayNode* found = list_.findNode(id);
        if (!found) missing(Named::kNode, id);
        return found;
    }
    FilterRecord* filter(size_t k) const {
        FilterRecord* found = list_.findFilter(i(k));
        if (!found) missing(Named::kFilter, i(k));
        return found;
    }
    // Id 0 names no bitmap data: nothing to tell.
    BitmapDataRef bitmapData(size_t k) const {
        BitmapDataRef found = list_.findBitmapData(i(k));
        if (!found && i(k) != 0) missing(Named::kBitmapData, i(k));
        return found;
    }
    // node(k) comes first so that an id naming nothing is reported before the graphics lookup.
    GraphicsNode* graphicsOf(size_t k) const { return node(k) ? list_.findGraphics(i(k)) : nullptr; }
    void missing(Named kind, int32_t id) const {
        if (list_.firstMissing(static_cast<int>(kind), id))
            LARCH_LOGW("display list: command %d names %s %d, which does not exist", i(0), namedKind(kind), id);
    }
    template <class T>
    T* nodeOfType(size_t k, int32_t type) const {
        // The type number is compared before the cast. A node of another type gives null without a
        // message from here, as it does exist.
        DisplayNode* found = node(k);
        return found && found->type == type ? static_cast<T*>(found) : nullptr;
    }
    ContainerNode* container(size_t k) const {
        DisplayNode* found = node(k);
        return found && isContainerType(found->type) ? static_cast<ContainerNode*>(found) : nullptr;
    }
    void runChildList(UpdateCmd cmd);
    void runPlacement(UpdateCmd cmd, DisplayNode& target);
    void runGraphics(UpdateCmd cmd, GraphicsNode& graphics);
    void runFilter(UpdateCmd cmd);
    void runParticles(UpdateCmd cmd);
    void setMask(DisplayNode& target, int32_t maskId);
    void setTextureRegion(DisplayNode& target);

    DisplayList& list_;
    // A view into the caller's stream, not a copy; the object lives no longer than its one run().
    std::span<const int32_t> words_;
};

// Sorts commands by what word 1 names. Child lists, filters, particles, bitmap data and
// whole-object commands are handled in the switch, then the drawing commands by range, and what is
// left is taken as a change to a node.
void UpdateCommand::run() {
    const auto cmd = static_cast<UpdateCmd>(i(0));
    switch (cmd) {
    case UpdateCmd::kRemoveChild:
    case UpdateCmd::kAddChildAt:
    case UpdateCmd::kSwapChildren:
    case UpdateCmd::kSetSortMode:
    case UpdateCmd::kSortChildren: runChildList(cmd); return;
    case UpdateCmd::kSetFilterPadding:
    case UpdateCmd::kReleaseFilter:
    case UpdateCmd::kSetFilterUniform:
    case UpdateCmd::kSetFilterShaders:
    case UpdateCmd::kSetFilterUniformData: runFilter(cmd); return;
    case UpdateCmd::kSetParticleParameters:
    case UpdateCmd::kStartParticles:
    case UpdateCmd::kStopParticles: runParticles(cmd); return;
    case UpdateCmd::kSetBitmapDataSource: {
        BitmapDataRef data = bitmapData(1);
        if (!data || !data->record) return;
        // With a negative kind the command has three words, so word 3 must not be read; the record
        // is then set to no source and id −1.
        const bool given = i(2) >= 0;
        data->record->sourceKind = given ? i(2) : static_cast<int32_t>(BitmapSourceKind::kNone);
        data->record->sourceId = given ? i(3) : -1;
        return;
    }
    case UpdateCmd::kDestroyBitmapData:
        // The lookup reports an unknown id and keeps the list from being asked to destroy it.
        if (bitmapData(1)) list_.destroyBitmapDataContent(i(1));
        return;
    case UpdateCmd::kReleaseNode:
        if (node(1)) list_.releaseNodeById(i(1));
        return;
    case UpdateCmd::kRedrawGraphics:
        if (GraphicsNode* found = graphicsOf(1)) found->requestRedraw();
        return;
    default: break;
    }
    // Relies on the drawing commands being numbered without gaps for others between kBeginFill and
    // kClearGraphics. A command of another sort numbered inside that range would end up in
    // runGraphics, unless the switch above takes it first.
    if (cmd >= UpdateCmd::kBeginFill && cmd <= UpdateCmd::kClearGraphics) {
        if (GraphicsNode* found = graphicsOf(1)) runGraphics(cmd, *found);
        return;
    }
    if (DisplayNode* target = node(1)) runPlacement(cmd, *target);
}

// Word 1 must name a container; for another node type nothing happens. A child id that names
// nothing leaves the parent's list as it was.
void UpdateCommand::runChildList(UpdateCmd cmd) {
    ContainerNode* parent = container(1);
    if (!parent) return;
    switch (cmd) {
    case UpdateCmd::kRemoveChild:
        if (DisplayNode* child = node(2)) parent->removeChild(child);
        break;
    case UpdateCmd::kAddChildAt:
        if (DisplayNode* child = node(2)) parent->addChildAt(child, i(3));
        break;
    case UpdateCmd::kSwapChildren: parent->swapChildren(i(2), i(3)); break;
    case UpdateCmd::kSetSortMode: parent->setSortMode(i(2)); break;
    // Stands for kSortChildren, the one remaining command that run() sends here.
    default: parent->sortByZIndex(); break;
    }
}

// The link is stored on both sides, maskId on the masked node and maskOwnerId on the mask, and the
// two must agree. The old link is undone first, so −1 or an unknown id leaves the target without a
// mask.
void UpdateCommand::setMask(DisplayNode& target, int32_t maskId) {
    DisplayNode* previous = list_.findNode(target.maskId);
    // Cleared just when the old mask still names this node; otherwise it would lose the link to
    // another owner.
    if (previous && previous->maskOwnerId == target.id) previous->maskOwnerId = 0;
    target.maskId = 0;
    if (maskId != -1) {
        DisplayNode* mask = namedNode(maskId);
        if (mask) {
            // A mask serves one node: an earlier owner lets go of it.
            DisplayNode* earlier = list_.findNode(mask->maskOwnerId);
            // If mask 9 serves node 5 and node 7 asks for it, node 5 drops to maskId 0, node 7
            // gets 9 and the mask's owner becomes 7.
            if (earlier && earlier != &target && earlier->maskId == mask->id) earlier->maskId = 0;
            target.maskId = mask->id;
            mask->maskOwnerId = target.id;
        }
    }
    target.markDirty(true);
}

void UpdateCommand::setTextureRegion(DisplayNode& target) {
    TextureRegion region;
    // The table gives the order of the words in the stream, 2 to 12; reordering it changes which
    // value lands in which field. The rotated mark is a float like the rest.
    float* fields[11] = {&region.sourceX,  &region.sourceY,      &region.sourceWidth,   &region.sourceHeight,
                         &region.offsetX,  &region.offsetY,      &region.width,         &region.height,
                         &region.textureWidth, &region.textureHeight, &region.rotated};
    for (size_t k = 0; k < 11; ++k) *fields[k] = f(2 + k);
    // The three node types that hold a region; for others the command does nothing.
    if (target.type == kNodeBitmap) static_cast<BitmapNode&>(target).region = region;
    if (target.type == kNodeParticle) static_cast<ParticleSystemNode&>(target).region = region;
    if (target.type == kNodeMesh) static_cast<MeshNode&>(target).region = region;
}

// Applies a change to one node. The typed pointers are null unless the node has that type, so a
// bitmap, mesh or text command sent to another kind of node is ignored.
void UpdateCommand::runPlacement(UpdateCmd cmd, DisplayNode& target) {
    auto* bitmap = target.type == kNodeBitmap ? static_cast<BitmapNode*>(&target) : nullptr;
    auto* mesh = target.type == kNodeMesh ? static_cast<MeshNode*>(&target) : nullptr;
    auto* text = target.type == kNodeTextField ? static_cast<TextFieldNode*>(&target) : nullptr;
    switch (cmd) {
    case UpdateCmd::kSetX: target.setX(f(2)); break;
    case UpdateCmd::kSetY: target.setY(f(2)); break;
    case UpdateCmd::kSetRotation: target.setRotation(f(2)); break;
    case UpdateCmd::kSetScaleX: target.setScaleX(f(2)); break;
    case UpdateCmd::kSetScaleY: target.setScaleY(f(2)); break;
    case UpdateCmd::kSetSkewX: target.setSkewX(f(2)); break;
    case UpdateCmd::kSetSkewY: target.setSkewY(f(2)); break;
    case UpdateCmd::kSetAlpha:
        // Written straight to the field, so the node has to be marked dirty here; the same goes
        // for the other plain fields below.
        target.alpha = f(2);
        target.markDirty(false);
        break;
    case UpdateCmd::kSetWidth: target.setWidth(f(2)); break;
    case UpdateCmd::kSetHeight: target.setHeight(f(2)); break;
    case UpdateCmd::kSetAnchorOffsetX:
        target.anchorOffsetX = f(2);
        target.markDirty(false);
        break;
    case UpdateCmd::kSetAnchorOffsetY:
        target.anchorOffsetY = f(2);
        target.markDirty(false);
        break;
    case UpdateCmd::kSetVisible:
        target.visible = flag(2);
        target.markDirty(false);
        break;
    case UpdateCmd::kSetScale9Grid:
        if (!bitmap) break;
        // A negative width or height of the grid turns nine-slice scaling off and keeps the old
        // grid; zero is accepted as a size.
        if (f(4) < 0 || f(5) < 0) {
            bitmap->scale9Enabled = false;
        } else {
            bitmap->scale9Grid = Rect{f(2), f(3), f(4), f(5)};
            bitmap->scale9Enabled = true;
        }
        bitmap->markDirty(true);
        bitmap->nineSliceDirty = true;
        break;
    case UpdateCmd::kSetMatrix: target.setMatrix(Matrix2D{f(2), f(3), f(4), f(5), f(6), f(7)}); break;
    case UpdateCmd::kSetBlendMode:
        target.blendMode = i(2);
        target.markDirty(false);
        break;
    case UpdateCmd::kSetMaskRect:
        target.maskRect = Rect{f(2), f(3), f(4), f(5)};
        target.markDirty(true);
        break;
    case UpdateCmd::kSetScrollRect:
        target.scrollRect = Rect{f(2), f(3), f(4), f(5)};
        target.markDirty(true);
        break;
    case UpdateCmd::kSetMask: setMask(target, i(2)); break;
    case UpdateCmd::kSetFilters: {
        const auto count = static_cast<size_t>(i(2));
        // Unknown filters keep the 0 written here, so the others hold their places: 4, 99, 6
        // without a filter 99 gives 4, 0, 6. A count of 0 removes all filters.
        target.filterIds.assign(count, 0);
        for (size_t k = 0; k < count; ++k)
            if (filter(3 + k)) target.filterIds[k] = i(3 + k);
        target.markDirty(true);
        break;
    }
    case UpdateCmd::kSetCacheAsBitmap:
        // Setting the value it already has changes nothing, so a cached node does not lose its
        // target or get redrawn for it.
        if (flag(2) == target.cacheAsBitmap) break;
        if (flag(2)) {
            target.cacheDirty = true;
            target.cacheAsBitmap = true;
        } else {
            // The release is handed to the list to schedule, and the id is zeroed at once so that
            // the node no longer refers to that target.
            if (target.cacheTargetId != 0) list_.scheduleRenderTargetRelease(target.cacheTargetId);
            target.cacheTargetId = 0;
            target.cacheAsBitmap = false;
        }
        break;
    case UpdateCmd::kSetHideText:
        if (!text) break;
        text->hideText = flag(2);
        text->markDirty(true);
        // prepareTextField takes another path for hidden text, so the layout is requested anew and
        // the drawn texture dropped.
        text->needsLayout = 1;
        text->textDirty = 1;
        text->textTexture.reset();
        break;
    case UpdateCmd::kSetMeshVertices:
    case UpdateCmd::kSetMeshUvs:
    case UpdateCmd::kSetMeshIndices: {
        if (!mesh) break;
        // All three arrays, the indices included, arrive as floats, and the new array replaces the
        // old one whole.
        std::vector<float> values = floats(3, static_cast<size_t>(i(2)));
        if (cmd == UpdateCmd::kSetMeshVertices) mesh->vertices = std::move(values);
        if (cmd == UpdateCmd::kSetMeshUvs) mesh->uvs = std::move(values);
        if (cmd == UpdateCmd::kSetMeshIndices) mesh->indices = std::move(values);
        mesh->markParentBoundsDirty();
        break;
    }
    case UpdateCmd::kRelayoutText:
        if (!text) break;
        // This is the flag layoutTextField tests; without it the old lines would be kept.
        text->needsLayout = 1;
        text->textTexture.reset();
        break;
    case UpdateCmd::kSetFillMode:
        if (bitmap) bitmap->fillMode = i(2);
        break;
    case UpdateCmd::kSetTextProperty:
        if (!text) break;
        text->markDirty(true);
        // The span covers just the values: the property number in word 3 is passed apart from
        // them.
        text->setProperty(i(3), words_.subspan(4, static_cast<size_t>(i(2))));
        break;
    case UpdateCmd::kSetTextureRegion: setTextureRegion(target); break;
    case UpdateCmd::kSetBitmapData:
        if (!bitmap) break;
        // Id 0 or an unknown id yields an empty reference, which takes the bitmap data off the
        // node.
        bitmap->bitmapData = bitmapData(2);
        bitmap->markDirty(true);
        bitmap->nineSliceDirty = true;
        break;
    case UpdateCmd::kSetMeshBitmapData:
        if (!mesh) break;
        mesh->bitmapData = bitmapData(2);
        mesh->markDirty(true);
        mesh->meshDirty = true;
        mesh->markParentBoundsDirty();
        break;
    case UpdateCmd::kSetParticleBitmapData:
        if (target.type == kNodeParticle) static_cast<ParticleSystemNode&>(target).bitmapData = bitmapData(2);
        break;
    case UpdateCmd::kSetBatchQuads: {
        if (target.type != kNodeBitmapBatch) break;
        auto& batch = static_cast<BitmapBatchNode&>(target);
        // The command brings the whole list, so the old quads go first; a count of 0 leaves the
        // batch empty.
        batch.quads.clear();
        batch.markDirty(true);
        batch.bitmapData = bitmapData(2);
        const auto count = static_cast<size_t>(i(3));
        // The count is bounded by the stream, since the length check asked for ten words per quad
        // before the command ran.
        batch.quads.reserve(count);
        for (size_t q = 0; q < count; ++q) {
            std::array<float, 10> values{};
            // Quad q starts at word 4 + 10q: the first at 4, the second at 14.
            for (size_t k = 0; k < 10; ++k) values[k] = f(4 + q * 10 + k);
            batch.addQuad(i(2), values);
        }
        break;
    }
    case UpdateCmd::kSetZIndex: target.setZIndex(f(2)); break;
    case UpdateCmd::kSetSortChildren: target.setSortChildren(flag(2)); break;
    case UpdateCmd::kSetTint: {
        const auto color = static_cast<uint32_t>(i(2));
        // Swaps the lowest and third bytes, keeps the middle one and drops the top one: 0x112233
        // becomes 0x332211.
        target.tint = ((color & 0xFFu) << 16) | (color & 0xFF00u) | ((color >> 16) & 0xFFu);
        break;
    }
    default: break;
    }
}

// Word 1 was resolved by run(), so the drawing operands start at word 2. Coordinates are floats,
// while colours and the line thickness are integers.
void UpdateCommand::runGraphics(UpdateCmd cmd, GraphicsNode& graphics) {
    switch (cmd) {
    case UpdateCmd::kBeginFill: graphics.beginFill(i(2), f(3)); break;
    case UpdateCmd::kBeginGradientFill:
        // The 2n + 6 words after the count, in step with the {3, 2, 10} entry of countedLength.
        graphics.beginGradientFill(i(2), words_.subspan(4, static_cast<size_t>(i(3)) * 2 + 6));
        break;
    case UpdateCmd::kEndFill: graphics.endFill(); break;
    case UpdateCmd::kLineStyle: graphics.lineStyle(i(2), i(3), f(4)); break;
    case UpdateCmd::kDrawRect: graphics.drawRect(f(2), f(3), f(4), f(5)); break;
    case UpdateCmd::kDrawRoundRect: graphics.drawRoundRect(f(2), f(3), f(4), f(5), f(6), f(7)); break;
    case UpdateCmd::kDrawCircle: graphics.drawCircle(f(2), f(3), f(4)); break;
    case UpdateCmd::kDrawEllipse: graphics.drawEllipse(f(2), f(3), f(4), f(5)); break;
    case UpdateCmd::kMoveTo: graphics.moveTo(f(2), f(3)); break;
    case UpdateCmd::kLineTo: graphics.lineTo(f(2), f(3)); break;
    case UpdateCmd::kCurveTo: graphics.curveTo(f(2), f(3), f(4), f(5)); break;
    case UpdateCmd::kCubicCurveTo: graphics.cubicCurveTo(f(2), f(3), f(4), f(5), f(6), f(7)); break;
    case UpdateCmd::kDrawArc: graphics.drawArc(f(2), f(3), f(4), f(5), f(6), flag(7)); break;
    case UpdateCmd::kClearGraphics: graphics.clear(); break;
    default: break;
    }
}

void UpdateCommand::runFilter(UpdateCmd cmd) {
    // Handled apart because the list releases by id; the lookup just checks that the filter exists
    // and reports it if not.
    if (cmd == UpdateCmd::kReleaseFilter) {
        if (filter(1)) list_.releaseFilterById(i(1));
        return;
    }
    FilterRecord* target = filter(1);
    if (!target) return;
    switch (cmd) {
    case UpdateCmd::kSetFilterPadding: target->setPadding(f(2), f(3), f(4), f(5)); break;
    case UpdateCmd::kSetFilterUniform: {
        const std::vector<float> values = floats(4, static_cast<size_t>(i(3)));
        target->setUniform(i(2), values);
        break;
    }
    case UpdateCmd::kSetFilterShaders: {
        std::string sources[3];
        size_t position = 3;
        for (std::string& source : sources) {
            size_t used = 0;
            // The result can be ignored: updateCommandLength read the same three strings from the
            // same words, and a failure there ends the stream before this runs.
            readInlineString(words_.subspan(position), source, used);
            position += used;
        }
        target->kind = i(2);
        target->setShaders(sources[0], sources[1], sources[2]);
        break;
    }
    // Stands for kSetFilterUniformData, whose values start at word 3.
    default: {
        const std::vector<float> values = floats(3, static_cast<size_t>(i(2)));
        target->setUniformData(values);
        break;
    }
    }
}

// A missing or differently typed node is passed over in silence when stopping, but logged as an
// error for the two commands that carry parameters.
void UpdateCommand::runParticles(UpdateCmd cmd) {
    auto* particles = nodeOfType<ParticleSystemNode>(1, kNodeParticle);
    if (cmd == UpdateCmd::kStopParticles) {
        if (particles) particles->stop(flag(2));
        return;
    }
    if (!particles) {
        LARCH_LOGE("error: cmdbuffer mdIndex = %d error \n", i(0));
        return;
    }
    // Starting carries a full set of parameters as well, and they are stored before start() so
    // that the system starts with them.
    particles->setParameters(floats(3, static_cast<size_t>(i(2))));
    if (cmd == UpdateCmd::kStartParticles) particles->start();
}

}  // namespace

// Runs the commands in order, each one checked just before it runs. When one is rejected, the
// commands before it have already taken effect and are not undone. Word 1 of the stream holds its
// used length in words, counting the two header words.
UpdateStreamResult executeCommands(DisplayList& list, std::span<const int32_t> words) {
    if (words.size() < 2) return UpdateStreamResult::kCompleted;
    // The stated length is capped by the buffer: 100 in a stream of 40 words gives 40. Zero or a
    // negative length gives 0, so no command runs, and words after the end are ignored.
    const size_t end = words[1] <= 0 ? 0 : std::min(static_cast<size_t>(words[1]), words.size());
    size_t position = 2;
    while (position < end) {
        // Ends at the stated end of the stream, not of the buffer, so the length checks cannot
        // count leftover words as operands.
        const std::span<const int32_t> rest = words.subspan(position, end - position);
        int64_t length = 0;
        const LengthStatus status = updateCommandLength(rest, length);
        // Without a length the next command cannot be found, so the rest of the stream is given up
        // rather than skipped over.
        if (status == LengthStatus::kUndefined) {
            LARCH_LOGE("undefined cmd id: %d \n", rest[0]);
            return UpdateStreamResult::kUndefinedCommand;
        }
        // A command of 8 words with 5 left is refused whole, before it changes anything. The test
        // for length <= 0 also guarantees that position advances.
        if (status == LengthStatus::kMalformed || length <= 0 || length > static_cast<int64_t>(rest.size())) {
            LARCH_LOGE("update stream: command %d at word %zu has a bad length or runs past the end", rest[0], position);
            return UpdateStreamResult::kMalformed;
        }
        // Cut to exactly the command's own words, so that a subspan in a handler starts and ends
        // within them.
        UpdateCommand(list, rest.first(static_cast<size_t>(length))).run();
        position += static_cast<size_t>(length);
    }
    return UpdateStreamResult::kCompleted;
}

}  // namespace larch
