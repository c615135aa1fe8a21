// The source and destination rectangles of a drawImage, as a browser takes them, whatever the
// source (an image or another canvas).
#pragma once

namespace larch {

struct ImageRects {
    float sx, sy, sw, sh, dx, dy, dw, dh;
};

namespace imagerects {

inline void spanForwards(float& start, float& size) {
    if (size >= 0) return;
    start += size;
    size = -size;
}

// One axis: source s..s+sw within 0..limit, destination d..d+dw following it.
inline bool cutToSource(float& s, float& sw, float& d, float& dw, float limit) {
    const float scale = dw / sw;
    if (s < 0) {
        d -= s * scale;
        dw += s * scale;
        sw += s;
        s = 0;
    }
    if (s + sw > limit) {
        dw -= (s + sw - limit) * scale;
        sw = limit - s;
    }
    return sw > 0 && dw > 0;
}

}  // namespace imagerects

// A negative size spans the other way (nothing is mirrored), and a source reaching past the
// width × height source is cut to it with the destination cut in the same proportion. False when
// nothing is left to draw.
inline bool fitToSource(ImageRects& r, float width, float height) {
    imagerects::spanForwards(r.sx, r.sw);
    imagerects::spanForwards(r.sy, r.sh);
    imagerects::spanForwards(r.dx, r.dw);
    imagerects::spanForwards(r.dy, r.dh);
    return imagerects::cutToSource(r.sx, r.sw, r.dx, r.dw, width) &&
           imagerects::cutToSource(r.sy, r.sh, r.dy, r.dh, height);
}

}  // namespace larch
