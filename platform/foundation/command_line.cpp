// The command-line reader over an option table.
#include "platform/foundation/command_line.h"

#include <algorithm>

namespace platform {

CommandLine parseCommandLine(std::span<char* const> arguments, std::span<const CommandOption> options,
                             const std::function<bool(std::string_view)>& word) {
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--help") return CommandLine::Help;
        const auto option = std::find_if(options.begin(), options.end(),
                                         [&](const CommandOption& row) { return row.name == argument; });
        if (option != options.end()) {
            if (option->takesValue && i + 1 == arguments.size()) return CommandLine::Bad;
            const std::string_view value = option->takesValue ? std::string_view(arguments[++i]) : std::string_view();
            if (!option->apply(value)) return CommandLine::Bad;
        } else if (argument.empty() || argument.front() == '-' || !word || !word(argument)) {
            return CommandLine::Bad;
        }
    }
    return CommandLine::Parsed;
}

}  // namespace platform
