// Stream writer, tree dump and log capture of the display-list tests.
#include "tests/engine/render2d/displaylist/display_list_test_support.h"

#include "engine/core/logger.h"
#include "engine/render2d/displaylist/bitmap_nodes.h"
#include "engine/render2d/displaylist/container_nodes.h"
#include "engine/render2d/displaylist/graphics_node.h"
#include "engine/render2d/displaylist/particle_node.h"
#include "engine/render2d/displaylist/text_field_node.h"

#include <cstdio>
#include <cstring>

namespace larch::testing {
namespace {

// Turns a display list into text that tests can compare, packs strings into command streams, runs
// the streams and records log lines. A dump starts at the root: dumpTree writes one line through
// dumpLine and then descends into containers, and nodes without a parent follow, marked
// "detached". Most fields appear only when they differ from the value a fresh node has, so a dump
// shows what a stream changed. Floats are printed with %g, so 1.0 becomes "1" and at most six
// significant digits remain.
std::string number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

void field(std::string& out, const char* name, const std::string& value) {
    out += ' ';
    out += name;
    out += '=';
    out += value;
}

// The comparison is exact: a value one rounding step off its default is written even if it prints
// like the default, and so is NaN, which equals nothing.
void floatField(std::string& out, const char* name, float value, float fresh) {
    if (value != fresh) field(out, name, number(value));
}

void intField(std::string& out, const char* name, int64_t value, int64_t fresh) {
    if (value != fresh) field(out, name, std::to_string(value));
}

std::string rectText(const Rect& r) {
    return "(" + number(r.origin.x) + "," + number(r.origin.y) + "," + number(r.size.width) + "," + number(r.size.height) + ")";
}

const char* kindName(int32_t type) {
    switch (type) {
    case kNodeBitmap: return "bitmap";
    case kNodeTextField: return "text";
    case kNodeGraphics: return "graphics";
    case kNodeParticle: return "particles";
    case kNodeBitmapBatch: return "batch";
    case kNodeMesh: return "mesh";
    case kNodeContainer: return "container";
    case kNodeSprite: return "sprite";
    case kNodeCachedBoundsContainer: return "cached";
    default: return "?";
    }
}

// Graphics without paths and without a size add nothing to the line. Otherwise each path gives one
// letter in drawing-list order, s for a stroke, f for a solid fill and g for the rest, so a fill
// followed by a stroke reads "fs". A size without paths gives "-".
void dumpGraphics(std::string& out, const GraphicsNode& graphics) {
    if (graphics.paths().empty() && graphics.bounds.size.width == 0 && graphics.bounds.size.height == 0) return;
    std::string kinds;
    for (const auto& path : graphics.paths()) kinds += path->kind == kPathStroke ? 's' : path->kind == kPathSolidFill ? 'f' : 'g';
    field(out, "paths", kinds.empty() ? "-" : kinds);
    field(out, "gbounds", rectText(graphics.bounds));
}

void dumpLine(std::string& out, DisplayNode& node, int indent) {
    out.append(static_cast<size_t>(indent) * 2, ' ');
    out += '#' + std::to_string(node.id) + ' ' + kindName(node.type);
    // Bitmaps and meshes start with an explicit size of -1, so a 0 there was set on purpose and is
    // written. For the other kinds 0 is the fresh value.
    const float freshSize = node.type == kNodeBitmap || node.type == kNodeMesh ? -1 : 0;
    floatField(out, "x", node.x, 0);
    floatField(out, "y", node.y, 0);
    floatField(out, "rotation", node.rotation, 0);
    floatField(out, "scaleX", node.scaleX, 1);
    floatField(out, "scaleY", node.scaleY, 1);
    floatField(out, "alpha", node.alpha, 1);
    floatField(out, "w", node.explicitWidth, freshSize);
    floatField(out, "h", node.explicitHeight, freshSize);
    floatField(out, "anchorX", node.anchorOffsetX, 0);
    floatField(out, "anchorY", node.anchorOffsetY, 0);
    floatField(out, "z", node.zIndex, 0);
    if (!node.visible) out += " hidden";
    intField(out, "blend", node.blendMode, 0);
    intField(out, "sort", node.sortMode, 0);
    intField(out, "depth", node.depth(), 0);
    intField(out, "mask", node.maskId, 0);
    intField(out, "masks", node.maskOwnerId, 0);
    if (node.tint != 0xFFFFFF) {
        char tint[16];
        // Padded to six digits, so 0xFF reads 0000ff.
        std::snprintf(tint, sizeof tint, "%06x", node.tint);
        field(out, "tint", tint);
    }
    // One side that isn't zero is enough for a rectangle to be written.
    if (node.maskRect.size.width != 0 || node.maskRect.size.height != 0) field(out, "maskRect", rectText(node.maskRect));
    if (node.scrollRect.size.width != 0 || node.scrollRect.size.height != 0) field(out, "scrollRect", rectText(node.scrollRect));
    if (!node.filterIds.empty()) {
        std::string ids;
        for (int32_t id : node.filterIds) ids += (ids.empty() ? "" : ",") + std::to_string(id);
        field(out, "filters", ids);
    }
    if (node.cacheAsBitmap) out += " cached";
    switch (node.type) {
    case kNodeBitmap: {
        auto& bitmap = static_cast<BitmapNode&>(node);
        // The handle can outlive its record. "gone" then stands in for the id, which can't be read
        // through a null record.
        if (bitmap.bitmapData) field(out, "data", bitmap.bitmapData->record ? std::to_string(bitmap.bitmapData->record->id) : "gone");
        if (bitmap.region.width != 0 || bitmap.region.height != 0)
            field(out, "region", number(bitmap.region.width) + "x" + number(bitmap.region.height));
        if (bitmap.scale9Enabled) field(out, "grid", rectText(bitmap.scale9Grid));
        intField(out, "fill", bitmap.fillMode, 0);
        break;
    }
    case kNodeGraphics: dumpGraphics(out, static_cast<GraphicsNode&>(node)); break;
    // A sprite carries a graphics part of its own, written with the same fields as a plain
    // graphics node.
    case kNodeSprite: dumpGraphics(out, static_cast<SpriteNode&>(node).graphics()); break;
    case kNodeTextField: {
        auto& text = static_cast<TextFieldNode&>(node);
        if (!text.text.empty()) field(out, "text", '"' + text.text + '"');
        floatField(out, "size", text.propFloat(kTextFontSize), 30);
        if (text.propInt(kTextColor) != -1) {
            char color[16];
            // The cast to unsigned lets colours with the top bit set print as plain hex digits.
            std::snprintf(color, sizeof color, "%08x", static_cast<uint32_t>(text.propInt(kTextColor)));
            field(out, "color", color);
        }
        if (text.runs.size() != 1 || !text.runs[0].text.empty()) intField(out, "runs", static_cast<int64_t>(text.runs.size()), 1);
        break;
    }
    case kNodeParticle: {
        auto& particles = static_cast<ParticleSystemNode&>(node);
        intField(out, "live", particles.particleCount, 0);
        intField(out, "max", particles.maxParticles, 200);
        if (particles.running) out += " running";
        break;
    }
    // Two values make one vertex, so 8 stored values print as vertices=4.
    case kNodeMesh: intField(out, "vertices", static_cast<int64_t>(static_cast<MeshNode&>(node).vertices.size() / 2), 0); break;
    case kNodeBitmapBatch: intField(out, "quads", static_cast<int64_t>(static_cast<BitmapBatchNode&>(node).quads.size()), 0); break;
    default: break;
    }
    out += '\n';
}

// The type check has to come before the cast, since only container types have children. The walk
// recurses once per level, so it is meant for the shallow trees of tests and not for very deep
// chains.
void dumpTree(std::string& out, DisplayNode& node, int indent) {
    dumpLine(out, node, indent);
    if (!isContainerType(node.type)) return;
    for (DisplayNode* child : static_cast<ContainerNode&>(node).children()) dumpTree(out, *child, indent + 1);
}

}  // namespace

// The extra word guarantees a terminator even when the length is a multiple of four: "abc" takes
// one word, "abcd" two, the second all zero, and an empty text one zero word.
StreamWriter& StreamWriter::s(std::string_view text) {
    const size_t wordCount = text.size() / 4 + 1;
    std::vector<char> bytes(wordCount * 4, 0);
    std::memcpy(bytes.data(), text.data(), text.size());
    for (size_t k = 0; k < wordCount; ++k) {
        int32_t word = 0;
        // Copying the bytes keeps their order in memory, so a reader that looks at the words as
        // characters finds the text unchanged on any byte order.
        std::memcpy(&word, bytes.data() + k * 4, 4);
        words_.push_back(word);
    }
    return *this;
}

// finish() returns a copy with the total filled in, so the same writer can be extended and run
// again.
UpdateStreamResult runStream(DisplayList& list, const StreamWriter& writer) {
    const std::vector<int32_t> words = writer.finish();
    return executeCommands(list, words);
}

std::string dumpNode(DisplayNode& node) {
    std::string out;
    dumpTree(out, node, 0);
    return out;
}

std::string dumpDisplayList(const DisplayList& list) {
    std::string out;
    DisplayNode* root = list.root();
    if (root) dumpTree(out, *root, 0);
    size_t seen = 0;
    // Ids are probed upwards from 1, skipping gaps, until as many nodes are found as the list says
    // are alive. The upper bound ends the loop even if that number is never reached.
    for (int32_t id = 1; seen < list.liveNodeCount() && id < 100000; ++id) {
        DisplayNode* node = list.findNode(id);
        if (!node) continue;
        ++seen;
        // A node with a parent is written below that parent, and the root is already done, so
        // neither is repeated here.
        if (node != root && !node->parent) {
            out += "detached ";
            dumpTree(out, *node, 0);
        }
    }
    return out;
}

// The old level is read before it is changed, so that the destructor can put it back. The observer
// keeps a pointer to this object, which is why copying is ruled out.
LogCapture::LogCapture() : previousLevel_(Logger::level()) {
    Logger::setLevel(LOG_DEBUG);
    Logger::setObserver([this](std::string_view tag, std::string_view text) {
        lines_.push_back(std::string(tag) + "|" + std::string(text));
    });
}

// The observer goes first, as it must not be called once lines_ is destroyed.
LogCapture::~LogCapture() {
    Logger::setObserver(nullptr);
    Logger::setLevel(previousLevel_);
}

// A line counts once however often it holds the text. The search covers the tag as well, because
// lines are stored as "TAG|text".
int LogCapture::count(std::string_view text) const {
    int found = 0;
    for (const std::string& line : lines_)
        if (line.find(text) != std::string::npos) ++found;
    return found;
}

}  // namespace larch::testing
