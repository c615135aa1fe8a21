// The level gift's record.
#include "sdk/gx/core/level_models.h"

namespace gx {

// Binds a level gift's JSON keys to its fields and caps its item list at kMaxReplyItems.
template <>
std::span<const platform::FieldRow<GXJHTimeLevelModel>> fieldsOf<GXJHTimeLevelModel>() {
    using M = GXJHTimeLevelModel;
    static const platform::FieldRow<M> rows[] = {
        {"money", &M::money},
        {"title", &M::title},
        listRow<M>("items", &M::items, kMaxReplyItems),
    };
    return rows;
}

}  // namespace gx
