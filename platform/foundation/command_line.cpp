// The command-line reader over an option table, and the end of a run for help and refusals.
#include "platform/foundation/command_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace platform {
namespace {

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Starts with a blank so that it can be appended straight to a refusal, as in "--size" needs a
// value (WxH); an option without a form adds nothing.
std::string withForm(const CommandOption& option) {
    return option.valueForm.empty() ? std::string() : " (" + std::string(option.valueForm) + ")";
}

// Ends the text with a line break unless it has one already; empty text writes nothing at all.
void write(std::FILE* out, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), out);
    if (!text.empty() && text.back() != '\n') std::fputc('\n', out);
}

}  // namespace

CommandLineRead parseCommandLine(std::span<char* const> arguments, std::span<const CommandOption> options,
                                 const std::function<bool(std::string_view)>& word) {
    bool optionsEnded = false;
    // Starts at 1 because argument 0 is the program's own name.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (!optionsEnded) {
            // Tested only while options are still read, so a second "--" goes to `word` like other
            // text.
            if (argument == "--") {
                optionsEnded = true;
                continue;
            }
            if (argument == "--help" || argument == "-h") return {CommandLine::Help, {}};
            // Names must match whole, so "--frames=3" does not find "--frames" and is refused as
            // unknown. Help was tested before this, so a table row named "--help" or "-h" is not
            // reached.
            const auto option = std::find_if(options.begin(), options.end(),
                                             [&](const CommandOption& row) { return row.name == argument; });
            if (option != options.end()) {
                // Checked before the index moves on, which keeps the read below within the
                // arguments. The next argument is taken as the value whatever it looks like, even
                // "--help" or "--".
                if (option->takesValue && i + 1 == arguments.size())
                    return CommandLineRead::bad(quoted(argument) + " needs a value" + withForm(*option));
                const std::string_view value = option->takesValue ? std::string_view(arguments[++i]) : std::string_view();
                // Options take effect as they are read, so those before a refused argument have
                // already been applied when the refusal is returned.
                if (!option->apply(value))
                    return CommandLineRead::bad(quoted(argument) + " does not take " + quoted(value) + withForm(*option));
                continue;
            }
            // A lone "-" is refused here as well, while an empty argument goes on to `word`.
            if (!argument.empty() && argument.front() == '-') return CommandLineRead::bad("unknown option " + quoted(argument));
        }
        if (!word || !word(argument)) return CommandLineRead::bad("unexpected argument " + quoted(argument));
    }
    return {};
}

std::optional<int> commandLineExit(std::string_view program, const CommandLineRead& read, std::string_view usage) {
    switch (read.status) {
    case CommandLine::Parsed:
        return std::nullopt;
    case CommandLine::Help:
        write(stdout, usage);
        return 0;
    case CommandLine::Bad:
        write(stderr, std::string(program) + ": " + read.refusal);
        write(stderr, usage);
        return 2;
    }
    // Reached only by a status that is none of the enumerators; it ends the run as a refusal does.
    return 2;
}

std::optional<long> wholeNumberArgument(std::string_view value, long min, long max) {
    long number = 0;
    const char* end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, number);
    // from_chars stops at the first character it cannot use, so the end must be compared too:
    // "12px" stops at 'p' and is refused. Both bounds are inclusive, and a number too big for long
    // comes back as an error.
    if (value.empty() || error != std::errc() || stop != end || number < min || number > max) return std::nullopt;
    return number;
}

std::optional<double> decimalArgument(std::string_view value, double min, double max) {
    double number = 0;
    const char* end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, number);
    // from_chars also reads "inf" and "nan". NaN would pass both range comparisons, as each is
    // false for it, so finiteness is tested by itself.
    if (value.empty() || error != std::errc() || stop != end || !std::isfinite(number) || number < min || number > max)
        return std::nullopt;
    return number;
}

}  // namespace platform
