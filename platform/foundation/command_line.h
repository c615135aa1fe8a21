// A program's command line read against a table of its options, the way the app and the player
// take theirs: "--name value" or a bare "--name", other words to the program's own handler.
#pragma once

#include <functional>
#include <span>
#include <string_view>

namespace platform {

struct CommandOption {
    std::string_view name;  // "--frames"
    bool takesValue = false;
    // Given the value ("" for a bare option); false when the value is not acceptable.
    std::function<bool(std::string_view value)> apply;
};

enum class CommandLine { Parsed, Help, Bad };

// Reads argv[1..] in order. "--help" answers Help at once. A word not starting with "-" goes to
// `word` (Bad when it is empty or refuses it); an unknown option, an option without its value or
// a refused value answers Bad.
CommandLine parseCommandLine(std::span<char* const> arguments, std::span<const CommandOption> options,
                             const std::function<bool(std::string_view)>& word = {});

}  // namespace platform
