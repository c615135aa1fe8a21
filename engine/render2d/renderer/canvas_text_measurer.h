// Text measuring for text field layout through the renderer's canvas 2D context, so that layout
// and drawing use the same fonts; and the texture a canvas drew for a text field or graphics node.
#pragma once

#include "engine/core/script/script_object.h"
#include "engine/gl/webgl/webgl_budget.h"
#include "engine/gl/webgl/webgl_objects.h"
#include "engine/render2d/canvas2d/canvas_rendering_context_2d.h"
#include "engine/render2d/displaylist/display_objects.h"
#include "engine/render2d/displaylist/text_layout.h"

namespace larch {

class CanvasTextMeasurer : public TextMeasurer {
public:
    CanvasTextMeasurer();
    ~CanvasTextMeasurer() override;

    float measureTextWidth(std::string_view text, const std::string& family, bool bold, bool italic,
                           float size) override;
    int32_t cutTextWithWidth(std::string_view text, const std::string& family, bool bold, bool italic, float maxWidth,
                             float size) override;

    CanvasRenderingContext2D& canvas() { return *canvas_.get(); }

private:
    void setFont(const std::string& family, bool bold, bool italic, float size);

    NativeRef<CanvasRenderingContext2D> canvas_;
};

// A node's texture, counted in the engine's texture budget at the size it was drawn last.
class CanvasTexture : public RendererResource {
public:
    WebGLTexture* texture() const { return texture_.get(); }
    void setTexture(ObjectRef<WebGLTexture> texture) { texture_ = std::move(texture); }

    // Given back after the texture goes.
    WebGLStorage storage;

private:
    ObjectRef<WebGLTexture> texture_;
};

}  // namespace larch
