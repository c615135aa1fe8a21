// Sets (or unsets) one environment variable for a scope and puts back what was there.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace larch::testing {

class EnvScope {
public:
    // A null value unsets the variable.
    EnvScope(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~EnvScope() {
        if (saved_) ::setenv(name_.c_str(), saved_->c_str(), 1);
        else ::unsetenv(name_.c_str());
    }
    EnvScope(const EnvScope&) = delete;
    EnvScope& operator=(const EnvScope&) = delete;

private:
    std::string name_;
    std::optional<std::string> saved_;
};

}  // namespace larch::testing
