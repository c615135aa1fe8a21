// A numbered slot of a GL batch (script class BatchObject): the WebGL record a stream command
// created into it, and its kind. Scripts name it by its id in the stream and hand the object
// itself to the batch's synchronous members.
#pragma once

#include "engine/core/script/script_object.h"
#include "engine/gl/webgl/webgl_objects.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstdint>

namespace larch {

class GLBatch;

class BatchObject : public ScriptObject {
public:
    static const ScriptTypeTag kTypeTag;
    static inline JSClassRef scriptClass = nullptr;

    enum Kind : int32_t {
        kBuffer = 0,
        kFramebuffer = 1,
        kProgram = 2,
        kRenderbuffer = 3,
        kShader = 4,
        kTexture = 5,
        kEmpty = 6,
    };

    // Empty, holding its batch; it has no id until the batch enters it in its table.
    explicit BatchObject(GLBatch& owner);
    // Lets go of its record, leaves the batch's table and lets go of the batch.
    ~BatchObject() override;
    void createWrapper(JSContextRef ctx) override;

    int getId() const { return id_; }
    Kind kind() const { return kind_; }
    ScriptObject* object() const { return object_.get(); }
    GLBatch* owner() const { return owner_.get(); }

    // The record when the slot holds one of T's kind (checked by its class as well); null for an
    // empty slot or another kind.
    template <class T>
    T* recordAs() const {
        if (kind_ != kindOf<T>() || !object_) return nullptr;
        return object_->as<T>();
    }
    // The slot takes the record (the old one is let go of).
    template <class T>
    void hold(T* record) {
        holdRecord(record, record ? kindOf<T>() : kEmpty);
    }

    template <class T>
    static constexpr Kind kindOf();

private:
    friend class GLBatch;

    // Keeps the batch's record-to-slot table in step.
    void holdRecord(ScriptObject* record, Kind kind);
    // This slot's wrapper and its record's keep each other alive (the record's made when missing).
    void tieToRecord();

    Kind kind_ = kEmpty;
    WebGLRef<ScriptObject> object_;
    WebGLRef<GLBatch> owner_;
    int id_ = -1;
};

template <>
constexpr BatchObject::Kind BatchObject::kindOf<WebGLBuffer>() { return kBuffer; }
template <>
constexpr BatchObject::Kind BatchObject::kindOf<WebGLFramebuffer>() { return kFramebuffer; }
template <>
constexpr BatchObject::Kind BatchObject::kindOf<WebGLProgram>() { return kProgram; }
template <>
constexpr BatchObject::Kind BatchObject::kindOf<WebGLRenderbuffer>() { return kRenderbuffer; }
template <>
constexpr BatchObject::Kind BatchObject::kindOf<WebGLShader>() { return kShader; }
template <>
constexpr BatchObject::Kind BatchObject::kindOf<WebGLTexture>() { return kTexture; }

}  // namespace larch
