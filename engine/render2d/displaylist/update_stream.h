// The update stream: the 32-bit words a game script writes each frame to change the display list.
// Word 1 holds the total count; commands follow from word 2, each an id and its operands.
#pragma once

#include <cstdint>
#include <span>

namespace larch {

class DisplayList;

enum class UpdateCmd : int32_t {
    kRemoveChild = 2,
    kAddChildAt = 3,
    kSwapChildren = 4,
    kSetSortMode = 5,
    kSetX = 101,
    kSetY = 102,
    kSetRotation = 103,
    kSetScaleX = 104,
    kSetScaleY = 105,
    kSetSkewX = 106,
    kSetSkewY = 107,
    kSetAlpha = 108,
    kSetWidth = 114,
    kSetHeight = 115,
    kSetAnchorOffsetX = 116,
    kSetAnchorOffsetY = 117,
    kSetVisible = 118,
    kSetScale9Grid = 124,
    kSetMatrix = 125,
    kSetBlendMode = 126,
    kSetMaskRect = 127,
    kSetScrollRect = 128,
    kSetMask = 131,
    kSetFilters = 134,
    kSetCacheAsBitmap = 135,
    kSetFilterPadding = 136,
    kSetHideText = 137,
    kReleaseNode = 140,
    kReleaseFilter = 142,
    kSetMeshVertices = 144,
    kSetMeshUvs = 145,
    kSetMeshIndices = 146,
    kRedrawGraphics = 148,
    kRelayoutText = 149,
    kSetFillMode = 150,
    kSetTextProperty = 151,
    kBeginFill = 152,
    kBeginGradientFill = 153,
    kEndFill = 154,
    kLineStyle = 155,
    kDrawRect = 156,
    kDrawRoundRect = 157,
    kDrawCircle = 158,
    kDrawEllipse = 159,
    kMoveTo = 160,
    kLineTo = 161,
    kCurveTo = 162,
    kCubicCurveTo = 163,
    kDrawArc = 164,
    kClearGraphics = 165,
    kSetBitmapDataSource = 166,
    kSetTextureRegion = 167,
    kSetBitmapData = 168,
    kSetMeshBitmapData = 169,
    kSetParticleBitmapData = 170,
    kSetBatchQuads = 171,
    kDestroyBitmapData = 172,
    kSetFilterUniform = 173,
    kSetFilterShaders = 174,
    kSetFilterUniformData = 175,
    kSetZIndex = 176,
    kSortChildren = 177,
    kSetSortChildren = 178,
    kSetTint = 179,
    kSetParticleParameters = 901,
    kStopParticles = 903,
    kStartParticles = 904,
};

enum class UpdateStreamResult {
    kCompleted,         // every command up to the end was run
    kUndefinedCommand,  // stopped at an id without a command
    kMalformed,         // stopped at a command whose length is not positive or runs past the end
};

// Runs the stream over the display list. words is the whole buffer at its real length; the
// commands end at word 1's total or at the buffer's end, whichever comes first.
UpdateStreamResult executeCommands(DisplayList& list, std::span<const int32_t> words);

}  // namespace larch
