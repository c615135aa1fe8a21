// The fault reporter of the tolerant readers.
#include "sdk/gx/core/fault_reporter.h"

#include <mutex>

namespace gx {
namespace {

std::mutex& handlerMutex() {
    static std::mutex mutex;
    return mutex;
}

FaultHandler& installed() {
    static FaultHandler handler;
    return handler;
}

}  // namespace

FaultReporterScope::FaultReporterScope(FaultHandler handler) {
    std::lock_guard lock(handlerMutex());
    previous_ = std::exchange(installed(), std::move(handler));
}

FaultReporterScope::~FaultReporterScope() {
    std::lock_guard lock(handlerMutex());
    installed() = std::move(previous_);
}

void reportMistypedValue(long kind, std::string_view reader, std::string_view key, const nlohmann::json& value,
                         CallSite site) {
    FaultHandler handler;
    {
        std::lock_guard lock(handlerMutex());
        handler = installed();
    }
    if (!handler) return;
    // Only the key and the value's kind: the value itself may hold anything the server sent.
    std::string text = std::string(reader) + ": " + std::string(key) + " is " + value.type_name();
    handler(text, kind, std::string(site.file) + ":" + std::to_string(site.line));
}

}  // namespace gx
