// A program's command line read against a table of its options, the way every larch program
// takes its own: "--name value" or a bare "--name", other words to the program's own handler, and
// every word after "--" to that handler too; a refusal names the argument refused, and one
// function ends the run for help and refusals alike.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

struct CommandOption {
    std::string_view name;  // "--frames"
    bool takesValue = false;
    // Given the value ("" for a bare option); false when the value is not acceptable.
    std::function<bool(std::string_view value)> apply;
    // What the value must look like ("WxH"), named when a value is missing or refused.
    std::string_view valueForm = {};
};

enum class CommandLine { Parsed, Help, Bad };

struct CommandLineRead {
    CommandLine status = CommandLine::Parsed;
    // For Bad: the argument refused and why ("unknown option \"--bogus\"").
    std::string refusal;

    static CommandLineRead bad(std::string refusal) { return {CommandLine::Bad, std::move(refusal)}; }
    bool parsed() const { return status == CommandLine::Parsed; }
};

// Reads argv[1..] in order. "--help" or "-h" answers Help at once. A word not starting with "-"
// goes to `word` (refused when there is none or it answers false); an unknown option, an option
// without its value or a refused value is refused. "--" ends the options: each word after it goes
// to `word` as it is, so a value that may start with "-" (a generated key, a file name) is passed
// after it.
CommandLineRead parseCommandLine(std::span<char* const> arguments, std::span<const CommandOption> options,
                                 const std::function<bool(std::string_view)>& word = {});

// The end of a read that is not Parsed: Help prints `usage` on standard output and answers 0; Bad
// prints "PROGRAM: REFUSAL" and `usage` on standard error and answers 2. Nothing for Parsed.
std::optional<int> commandLineExit(std::string_view program, const CommandLineRead& read, std::string_view usage);

// A value that is all decimal digits (an optional leading "-") within [min, max].
std::optional<long> wholeNumberArgument(std::string_view value, long min, long max);
// A finite decimal number within [min, max].
std::optional<double> decimalArgument(std::string_view value, double min, double max);

}  // namespace platform
