// Where the SDK's tolerant readers report the mistyped values they meet: the crash guard's handler,
// installed by the SDK entry at start-up for the process (the guard is process-wide, as the one
// entity is). Kinds are the guard's bit values; the site names the reader's caller.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <string_view>

namespace gx {

inline constexpr long kFaultDictionary = 4;
inline constexpr long kFaultArray = 8;
inline constexpr long kFaultString = 256;

// The file and line of a reader's caller, taken as a default argument: `CallSite site = CallSite::here()`.
// (std::source_location needs a newer clang than Debian's default one, which builds the fuzz targets.)
struct CallSite {
    const char* file;
    unsigned line;
    static constexpr CallSite here(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
        return {file, line};
    }
};

using FaultHandler = std::function<void(const std::string& text, long kind, const std::string& site)>;

// Installs the handler until the scope ends (the previous one comes back). Any thread.
class FaultReporterScope {
public:
    explicit FaultReporterScope(FaultHandler handler);
    ~FaultReporterScope();
    FaultReporterScope(const FaultReporterScope&) = delete;
    FaultReporterScope& operator=(const FaultReporterScope&) = delete;

private:
    FaultHandler previous_;
};

// Hands the fault to the installed handler, if any: "<reader>: <key> is <kind of value>" and the
// caller's file and line as the site. Any thread.
void reportMistypedValue(long kind, std::string_view reader, std::string_view key, const nlohmann::json& value,
                         CallSite site);

}  // namespace gx
