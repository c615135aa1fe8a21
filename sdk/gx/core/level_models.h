// The level gift of "/boot/level": its items are the common item shape the prop tiles show.
#pragma once

#include "sdk/gx/core/menu_models.h"

#include <string>
#include <vector>

namespace gx {

using GXJHTLFitems = Items;

struct GXJHTimeLevelModel {
    std::string money;
    std::string title;
    std::vector<GXJHTLFitems> items;
};

template <>
std::span<const platform::FieldRow<GXJHTimeLevelModel>> fieldsOf<GXJHTimeLevelModel>();

}  // namespace gx
