// Log texts of lists and dictionaries.
#include "sdk/gx/core/log_description.h"

#include "platform/foundation/value_text.h"

#include <nlohmann/json.hpp>

namespace gx {

// Builds the text by recursion and leaves single values to textOfValue. Inner lines get no deeper
// indent: [1,[2]] becomes "(\n\t1,\n\t(\n\t2,\n),\n)".
std::string describeForLog(const nlohmann::json& value) {
    if (value.is_object()) {
        std::string out = "{\n";
        for (const auto& [key, member] : value.items()) out += "\t" + key + " = " + describeForLog(member) + ";\n";
        return out + "}\n";
    }
    if (value.is_array()) {
        std::string out = "(\n";
        for (const auto& element : value) out += "\t" + describeForLog(element) + ",\n";
        return out + ")";
    }
    return platform::textOfValue(&value);
}

}  // namespace gx
