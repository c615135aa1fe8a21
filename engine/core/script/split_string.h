// Cutting a text at a separator character, as the GL extension list and the bindings need it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace larch {

// Every piece between successive separators, in order, empty pieces included, and always the
// piece after the last separator (the whole text when it holds none; one empty piece for "").
std::vector<std::string> splitString(std::string_view text, char separator);

}  // namespace larch
