// Records the GL calls the state diff may make, by interposing the GL entry points of the same
// name in the test program and forwarding to the GL library.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace larch::gltest {

void startCallLog();
// The calls made since startCallLog, as "glName(arg,arg,...)"; stops recording.
std::vector<std::string> stopCallLog();

// Adds a call to the log while it records (for interposers defined in other test files).
void recordCall(const char* name, std::initializer_list<double> args);

// Formats a call the way the log does: enums and names in decimal, floats with %g.
std::string glCall(const char* name, std::initializer_list<double> args);

}  // namespace larch::gltest
