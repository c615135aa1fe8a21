// Replays a graphics node's records on a native canvas 2D context.
#include "engine/render2d/renderer/graphics_replay.h"

#include "engine/core/logger.h"

#include <bit>
#include <cstdint>
#include <vector>

namespace larch {
namespace {

// Words of the gradient matrix at the front of a gradient record's data.
constexpr size_t kGradientMatrixWords = 6;

// Lowest byte first, whatever the machine's own order: 0x3F800000 (1.0f) is stored as 00 00 80 3F.
void appendWord(std::vector<uint8_t>& bytes, uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(word >> shift));
}

// The canvas's gradient words: the unit geometry the record's matrix maps onto the shape, then the
// record's stops as stored.
std::vector<uint8_t> unitGradientWords(const GraphicsPath& path) {
    // The linear line runs from (-1, 0) to (1, 0); the radial one grows from radius 0 to radius 1
    // around the origin.
    static constexpr float kLinear[] = {-1, 0, 1, 0};
    static constexpr float kRadial[] = {0, 0, 0, 0, 0, 1};
    const std::span<const float> geometry = path.gradientKind == 0 ? std::span<const float>(kLinear) : kRadial;
    const std::span<const int32_t> data = path.gradientData;
    // Data of six words or fewer gives an empty list of stops, since subspan must not start past
    // the end.
    const std::span<const int32_t> stops =
        data.size() > kGradientMatrixWords ? data.subspan(kGradientMatrixWords) : std::span<const int32_t>();
    std::vector<uint8_t> bytes;
    bytes.reserve((geometry.size() + stops.size()) * 4);
    for (float v : geometry) appendWord(bytes, std::bit_cast<uint32_t>(v));
    for (int32_t word : stops) appendWord(bytes, static_cast<uint32_t>(word));
    return bytes;
}

// The path is already built when this runs, so the record's matrix shapes the gradient and not the
// outline. save and restore keep that matrix from reaching the next record.
void fillWithGradient(const GraphicsPath& path, CanvasRenderingContext2D& context) {
    context.save();
    if (path.gradientData.size() >= kGradientMatrixWords) {
        // The matrix floats are stored as bit patterns in integer words, so they are reinterpreted
        // and not converted.
        auto m = [&](size_t i) { return std::bit_cast<float>(path.gradientData[i]); };
        context.transform(m(0), m(1), m(2), m(3), m(4), m(5));
    }
    context.nativeSetFillGradient(path.gradientKind == 0 ? 0 : 1, unitGradientWords(path));
    context.fill();
    context.restore();
}

// The path code a stored float names, or 0; any float is safe here, NaN and huge ones included.
int32_t pathCodeOf(float stored) {
    // Casting NaN or a huge float to an integer is undefined, so each code is turned into a float
    // and compared. This needs the codes to be consecutive from kPathMoveTo to kPathCubicTo.
    for (int32_t code = kPathMoveTo; code <= kPathCubicTo; code++)
        if (stored == static_cast<float>(code)) return code;
    return 0;
}

}  // namespace

bool replayPathCommands(std::span<const float> commands, CanvasRenderingContext2D& context) {
    context.beginPath();
    size_t k = 0;
    while (k < commands.size()) {
        const int32_t code = pathCodeOf(commands[k]);
        const size_t operands = code == kPathMoveTo || code == kPathLineTo ? 2
                                : code == kPathQuadTo                      ? 4
                                : code == kPathCubicTo                     ? 6
                                                                           : 0;
        // k is below the size here, so the subtraction cannot wrap. A move at k = 0 needs two
        // operands: three floats leave 3 - 0 - 1 = 2 and pass, two floats leave 1 and fail.
        if (operands == 0 || commands.size() - k - 1 < operands) {
            LARCH_LOGE("%s graphic PathCommand error", "updatePath");
            // The commands before the bad one are already in the context's path, so the caller
            // must not fill or stroke after false.
            return false;
        }
        const std::span<const float> v = commands.subspan(k + 1, operands);
        switch (code) {
        case kPathMoveTo: context.moveTo(v[0], v[1]); break;
        case kPathLineTo: context.lineTo(v[0], v[1]); break;
        case kPathQuadTo: context.quadraticCurveTo(v[0], v[1], v[2], v[3]); break;
        default: context.bezierCurveTo(v[0], v[1], v[2], v[3], v[4], v[5]); break;
        }
        k += 1 + operands;
    }
    return true;
}

void drawGraphicsPaths(std::span<const std::unique_ptr<GraphicsPath>> paths, CanvasRenderingContext2D& context) {
    for (const std::unique_ptr<GraphicsPath>& record : paths) {
        const GraphicsPath& path = *record;
        if (path.kind != kPathSolidFill && path.kind != kPathGradientFill && path.kind != kPathStroke) {
            LARCH_LOGW("No graphic Path type=%d", path.kind);
            continue;
        }
        // A record that fails leaves part of a path behind; the next replay's beginPath drops it,
        // so later records still draw.
        if (!replayPathCommands(path.commands, context)) continue;
        if (path.kind == kPathStroke) {
            context.nativeSetStrokeStyle(static_cast<int32_t>(path.color));
            context.nativeSetLineWidth(path.thickness);
            context.stroke();
        } else if (path.kind == kPathGradientFill) {
            fillWithGradient(path, context);
        } else {
            context.nativeSetFillStyle(static_cast<int32_t>(path.color));
            context.fill();
        }
    }
}

}  // namespace larch
