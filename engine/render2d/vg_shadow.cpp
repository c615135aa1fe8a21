// Shadow coverage: the frame it is measured in and the blur.
#include "engine/render2d/vg_shadow.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace larch {
namespace {

// A browser casts the blur as a Gaussian whose deviation is half of it.
float sigmaOf(float blur) { return blur > 0 ? std::min(blur, kMaxShadowBlur) / 2 : 0; }

int marginOf(float sigma) { return sigma > 0 ? static_cast<int>(std::ceil(3 * sigma)) + 1 : 0; }

// One line of `count` values `stride` apart, through `kernel` (odd length, centred).
void convolveLine(float* line, size_t count, size_t stride, const std::vector<float>& kernel, std::vector<float>& tmp) {
    tmp.assign(count, 0);
    const long half = static_cast<long>(kernel.size() / 2);
    for (size_t i = 0; i < count; i++) {
        const float value = line[i * stride];
        if (value == 0) continue;
        const long first = std::max(0L, static_cast<long>(i) - half);
        const long last = std::min(static_cast<long>(count) - 1, static_cast<long>(i) + half);
        for (long j = first; j <= last; j++)
            tmp[static_cast<size_t>(j)] += value * kernel[static_cast<size_t>(j - static_cast<long>(i) + half)];
    }
    for (size_t i = 0; i < count; i++) line[i * stride] = tmp[i];
}

// A running box of `size` over one line; `shift` takes one more value from the left of each.
void boxLine(float* line, size_t count, size_t stride, int size, int shift, std::vector<float>& tmp) {
    tmp.assign(count, 0);
    const long before = (size - 1) / 2 + shift, after = size - 1 - before;
    double sum = 0;
    // Values past the ends are 0: the margin holds the spread.
    for (long j = 0; j <= std::min(after, static_cast<long>(count) - 1); j++)
        sum += line[static_cast<size_t>(j) * stride];
    for (size_t i = 0; i < count; i++) {
        tmp[i] = static_cast<float>(sum / size);
        const long enter = static_cast<long>(i) + after + 1, leave = static_cast<long>(i) - before;
        if (enter < static_cast<long>(count)) sum += line[static_cast<size_t>(enter) * stride];
        if (leave >= 0) sum -= line[static_cast<size_t>(leave) * stride];
    }
    for (size_t i = 0; i < count; i++) line[i * stride] = tmp[i];
}

// Blurs the values (width × height, rows top down) along both axes with three boxes, as a browser
// does (a cost that does not grow with the blur); a blur below two pixels' box with a Gaussian.
void blur(std::vector<float>& values, size_t width, size_t height, float sigma) {
    std::vector<float> tmp;
    const int d = static_cast<int>(std::floor(sigma * 3 * std::sqrt(2 * std::numbers::pi_v<float>) / 4 + 0.5f));
    if (d < 2) {
        const int half = marginOf(sigma) - 1;
        std::vector<float> kernel(static_cast<size_t>(2 * half + 1));
        float total = 0;
        for (int i = -half; i <= half; i++)
            total += kernel[static_cast<size_t>(i + half)] = std::exp(-0.5f * i * i / (sigma * sigma));
        for (float& k : kernel) k /= total;
        for (size_t row = 0; row < height; row++) convolveLine(values.data() + row * width, width, 1, kernel, tmp);
        for (size_t column = 0; column < width; column++)
            convolveLine(values.data() + column, height, width, kernel, tmp);
        return;
    }
    const int sizes[3] = {d, d, d % 2 ? d : d + 1};
    // An even box is off its pixel by half: the first leans left and the second right.
    const int shifts[3] = {d % 2 ? 0 : 1, 0, 0};
    for (int pass = 0; pass < 3; pass++) {
        for (size_t row = 0; row < height; row++)
            boxLine(values.data() + row * width, width, 1, sizes[pass], shifts[pass], tmp);
        for (size_t column = 0; column < width; column++)
            boxLine(values.data() + column, height, width, sizes[pass], shifts[pass], tmp);
    }
}

}  // namespace

VGShadowFrame shadowFrame(const VGShadow& shadow, float viewWidth, float viewHeight) {
    VGShadowFrame frame;
    frame.margin = marginOf(sigmaOf(shadow.blur));
    const auto m = static_cast<float>(frame.margin);
    frame.shiftX = shadow.offsetX + m;
    frame.shiftY = shadow.offsetY + m;
    frame.width = viewWidth + 2 * m;
    frame.height = viewHeight + 2 * m;
    return frame;
}

VGCoverageMask finishShadow(VGCoverageMask measured, const VGShadowFrame& frame, const VGShadow& shadow,
                            float viewWidth, float viewHeight) {
    if (measured.width <= 0 || measured.height <= 0 ||
        measured.alpha.size() != static_cast<size_t>(measured.width) * static_cast<size_t>(measured.height))
        return {};
    const int m = frame.margin;
    // The measured box grown by the blur's reach, in view pixels.
    const int x0 = measured.x - 2 * m, y0 = measured.y - 2 * m;
    const auto width = static_cast<size_t>(measured.width + 2 * m);
    const auto height = static_cast<size_t>(measured.height + 2 * m);
    if (width * height > VGCoverage::kMaxPixels) return {};
    std::vector<float> values(width * height, 0);
    for (int row = 0; row < measured.height; row++)
        for (int column = 0; column < measured.width; column++)
            values[static_cast<size_t>(row + m) * width + static_cast<size_t>(column + m)] = measured.alpha
                [static_cast<size_t>(row) * static_cast<size_t>(measured.width) + static_cast<size_t>(column)];
    if (m > 0) blur(values, width, height, sigmaOf(shadow.blur));
    // Cut to the view.
    const int left = std::max(x0, 0), top = std::max(y0, 0);
    const int right = std::min(x0 + static_cast<int>(width), static_cast<int>(std::ceil(viewWidth)));
    const int bottom = std::min(y0 + static_cast<int>(height), static_cast<int>(std::ceil(viewHeight)));
    if (right <= left || bottom <= top) return {};
    VGCoverageMask mask{left, top, right - left, bottom - top, {}};
    mask.alpha.resize(static_cast<size_t>(mask.width) * static_cast<size_t>(mask.height));
    for (int row = 0; row < mask.height; row++)
        for (int column = 0; column < mask.width; column++) {
            const float v =
                values[static_cast<size_t>(row + top - y0) * width + static_cast<size_t>(column + left - x0)];
            mask.alpha[static_cast<size_t>(row) * static_cast<size_t>(mask.width) + static_cast<size_t>(column)] =
                static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
        }
    return mask;
}

}  // namespace larch
