// The platform's translation of a key, given to the text input by its owner (the player); the
// text-input views ask it for their button titles.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace larch {

// The text shown for a key; the key itself when there is no translation. An empty localiser
// stands for none: every key is shown as it is.
using TextLocalizer = std::function<std::string(std::string_view key)>;

}  // namespace larch
