// A built program run to its end as its user runs it: its arguments, the environment with entries
// added, a working folder of its own, and standard output and standard error kept apart.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace larch::testing {

struct ProgramRun {
    // The exit status; -1 when the program could not start or did not exit by itself.
    int status = -1;
    std::string out;
    std::string err;
};

// argv[0] is the program's path. `environment` entries ("NAME=value") win over the inherited
// ones; an empty `workingFolder` keeps the test's own.
ProgramRun runProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {},
                      const std::filesystem::path& workingFolder = {});

}  // namespace larch::testing
