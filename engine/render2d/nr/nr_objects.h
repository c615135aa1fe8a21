// The script objects of the native renderer: NrNode, NativeBitmapData, NativeFilter and
// NativeRenderBuffer, each the owner of one native object of the display list or the renderer.
// Made before nrInit too, they own their native object and id from construction. When a script
// object dies, what it owns is released after the frame (or at once before nrInit, or when its
// renderer is not the current one).
#pragma once

#include "engine/core/script/script_object.h"
#include "engine/render2d/displaylist/display_objects.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstdint>
#include <string>

namespace larch {

class DisplayList;
class DisplayNode;
class OpenGLRenderer;
class RenderBufferRecord;

class NrNode final : public ScriptObject, public DisplayObjectOwner {
public:
    static const ScriptTypeTag kTypeTag;
    static inline JSClassRef scriptClass = nullptr;

    explicit NrNode(int32_t kind);
    ~NrNode() override;
    void createWrapper(JSContextRef ctx) override;
    void nativeObjectReleased() override { node_ = nullptr; }

    int32_t nativeId() const;
    int32_t kind() const { return kind_; }
    DisplayNode* node() const { return node_; }

private:
    int32_t kind_;
    DisplayNode* node_ = nullptr;
};

class NativeBitmapData final : public ScriptObject, public DisplayObjectOwner {
public:
    static const ScriptTypeTag kTypeTag;
    static inline JSClassRef scriptClass = nullptr;

    NativeBitmapData();
    ~NativeBitmapData() override;
    void createWrapper(JSContextRef ctx) override;
    void nativeObjectReleased() override {}

    // −1 once the content was destroyed.
    int32_t nativeId() const;

private:
    BitmapDataRef handle_;
    DisplayList* list_ = nullptr;
};

class NativeFilter final : public ScriptObject, public DisplayObjectOwner {
public:
    static const ScriptTypeTag kTypeTag;
    static inline JSClassRef scriptClass = nullptr;

    NativeFilter();
    ~NativeFilter() override;
    void createWrapper(JSContextRef ctx) override;
    void nativeObjectReleased() override { filter_ = nullptr; }

    int32_t nativeId() const { return filter_ ? filter_->id : -1; }
    void setFilterData(const std::string& vertexSource, const std::string& fragmentSource,
                       const std::string& uniformNames);
    const FilterRecord* filter() const { return filter_; }

private:
    FilterRecord* filter_ = nullptr;
    DisplayList* list_ = nullptr;
};

class NativeRenderBuffer final : public ScriptObject, public DisplayObjectOwner {
public:
    static const ScriptTypeTag kTypeTag;
    static inline JSClassRef scriptClass = nullptr;

    NativeRenderBuffer();
    ~NativeRenderBuffer() override;
    void createWrapper(JSContextRef ctx) override;
    void nativeObjectReleased() override { target_ = nullptr; }

    int32_t nativeId() const;

private:
    RenderBufferRecord* target_ = nullptr;
    OpenGLRenderer* renderer_ = nullptr;
};

}  // namespace larch
