// The props-mall SDK's log texts of lists and dictionaries, texts in any script written as they
// are: a list is "(\n" + "\t<element>,\n" per element + ")", a dictionary "{\n" +
// "\t<key> = <value>;\n" per member + "}\n"; texts bare, null as "<null>", true and false as 1 and
// 0, nested containers in the same form.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace gx {

std::string describeForLog(const nlohmann::json& value);

}  // namespace gx
