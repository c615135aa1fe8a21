// The command-line reader: "--" ends the options, so a word that starts with "-" (a generated
// key, a file name) reaches the program after it, as it does on any command line.
#include "platform/foundation/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What one parse gave: its status and refusal, and what the callbacks took. The expected values in
// the table below are brace-initialised in this field order, so reordering the fields would change
// their meaning.
struct Read {
    platform::CommandLine status;
    std::string refusal;
    std::vector<std::string> words;
    std::string frames;
};

Read readLine(std::vector<std::string> arguments) {
    // The program name takes argv's first place, as in main. It goes in before the pointers are
    // collected, since inserting may move the strings they point to.
    arguments.insert(arguments.begin(), "program");
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    Read read;
    // The callback stores the value through a reference to read and returns true to accept it, so
    // read must be declared before the options.
    const platform::CommandOption options[] = {{"--frames", true, [&read](std::string_view value) {
                                                    read.frames = value;
                                                    return true;
                                                }}};
    const platform::CommandLineRead result = platform::parseCommandLine(argv, options, [&read](std::string_view word) {
        read.words.emplace_back(word);
        return true;
    });
    // The callbacks have already filled words and frames during the parse, so whatever was taken
    // before a refusal is still in them.
    read.status = result.status;
    read.refusal = result.refusal;
    return read;
}

TEST(CommandLine, WordsAfterTheEndOfOptionsAreTakenAsTheyAre) {
    using platform::CommandLine;
    // In {"--frames", "--", "-x"} the "--" is used up as the value of --frames, so the options
    // have not ended, "-x" is refused, and frames still holds "--". After a real end of options, a
    // second "--" is an ordinary word.
    const struct {
        std::vector<std::string> arguments;
        Read expected;
    } cases[] = {
        {{"-nzNMFp15", "x"}, {CommandLine::Bad, "unknown option \"-nzNMFp15\"", {}, ""}},
        {{"--", "-nzNMFp15", "x"}, {CommandLine::Parsed, "", {"-nzNMFp15", "x"}, ""}},
        {{"a", "--", "--help", "-h", "--frames", "--"}, {CommandLine::Parsed, "", {"a", "--help", "-h", "--frames", "--"}, ""}},
        {{"--frames", "-3", "--", "-"}, {CommandLine::Parsed, "", {"-"}, "-3"}},
        // An option's value is its value, "--" too.
        {{"--frames", "--", "-x"}, {CommandLine::Bad, "unknown option \"-x\"", {}, "--"}},
        {{"--"}, {CommandLine::Parsed, "", {}, ""}},
    };
    for (const auto& c : cases) {
        const Read read = readLine(c.arguments);
        const std::string shown = ::testing::PrintToString(c.arguments);
        EXPECT_EQ(read.status, c.expected.status) << shown;
        EXPECT_EQ(read.refusal, c.expected.refusal) << shown;
        EXPECT_EQ(read.words, c.expected.words) << shown;
        EXPECT_EQ(read.frames, c.expected.frames) << shown;
    }
}

TEST(CommandLine, AWordAfterTheEndOfOptionsThatTheProgramRefusesIsNamed) {
    std::vector<std::string> arguments{"program", "--", "-x"};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    // With no options and no word callback, "-x" gets past the "--" and is then refused as a word,
    // hence "unexpected argument" and not "unknown option".
    const platform::CommandLineRead read = platform::parseCommandLine(argv, {});
    EXPECT_EQ(read.status, platform::CommandLine::Bad);
    EXPECT_EQ(read.refusal, "unexpected argument \"-x\"");
}

}  // namespace
