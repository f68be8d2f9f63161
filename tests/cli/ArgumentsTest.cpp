#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cli/Arguments.h"

namespace {

using enum cli::OptionKind;

// A tool's table as the tools write theirs: a value with two spellings, a value, a flag.
enum class Option { Output, Dir, Json, Count };
constexpr cli::OptionRow<Option> Options[] = {
    {Option::Output, "-o", Valued, "--output"},
    {Option::Dir, "--dir", Valued},
    {Option::Json, "--json", Flag},
};

TEST(Arguments, ReadsOperandsValuesAndHelpOrTheFirstProblem) {
    using cli::Repeats;
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> operands;
        std::optional<std::string> output;  // -o's value, when given
        bool json = false;
        bool help = false;
        std::string problem = "";
        Repeats repeats = Repeats::LastWins;
    };
    const Case cases[] = {
        {{}, {}, {}},
        {{"spice", "-o", "x.cir", "a.zmatch"}, {"spice", "a.zmatch"}, "x.cir"},
        {{"--output", "x"}, {}, "x"},
        {{"--output=x=y"}, {}, "x=y"},
        {{"-o=x"}, {}, "x"},
        {{"-o="}, {}, ""},                          // an empty value is a value
        {{"-o", "--json"}, {}, "--json"},           // a value may begin with a dash
        {{"-o", "a", "--output", "b"}, {}, "b"},    // the last one counts
        {{"--json", "a", "--json"}, {"a"}, {}, true},
        {{"a", "--help"}, {"a"}, {}, false, true},
        {{"-h"}, {}, {}, false, true},
        {{"--", "-o", "--help", "--"}, {"-o", "--help", "--"}, {}},  // operands that begin with dashes
        {{"-", ""}, {"-", ""}, {}},
        // Problems: the first one, in the order of the arguments.
        {{"--bogus", "-o"}, {}, {}, false, false, "unknown option --bogus"},
        {{"--json=1"}, {}, {}, false, false, "unknown option --json=1"},  // a flag takes no value
        {{"--help=all"}, {}, {}, false, false, "unknown option --help=all"},
        {{"--dirs", "x"}, {}, {}, false, false, "unknown option --dirs"},
        {{"-O", "x"}, {}, {}, false, false, "unknown option -O"},
        {{"a", "-o"}, {}, {}, false, false, "-o needs a value"},
        {{"--output"}, {}, {}, false, false, "--output needs a value"},
        {{"-o", "a", "--output=b"}, {}, {}, false, false, "-o given twice", Repeats::Refused},
        {{"--json", "--json"}, {}, {}, false, false, "--json given twice", Repeats::Refused},
    };
    for (const Case& k : cases) {
        std::string what;
        for (const std::string& arg : k.args) what += "'" + arg + "' ";
        SCOPED_TRACE(what);
        const cli::Arguments args = cli::readArguments(k.args, Options, k.repeats);
        EXPECT_EQ(args.problem, k.problem);
        if (!k.problem.empty()) continue;
        EXPECT_EQ(args.operands, k.operands);
        EXPECT_EQ(args.has(Option::Output), k.output.has_value());
        EXPECT_EQ(args.value(Option::Output), k.output.value_or(""));
        EXPECT_EQ(args.has(Option::Json), k.json);
        EXPECT_EQ(args.help, k.help);
        EXPECT_FALSE(args.has(Option::Dir));
        EXPECT_FALSE(args.has(Option::Count));  // an option outside the table is never given
    }
}

// An option a tool takes again and again keeps every value, whichever spelling gave it.
TEST(Arguments, KeepsEveryValueOfAnOptionGivenAgain) {
    const cli::Arguments args = cli::readArguments({"-o", "a", "x", "--output=b", "--dir", "d", "-o", ""}, Options);
    EXPECT_EQ(args.values(Option::Output), (std::vector<std::string>{"a", "b", ""}));
    EXPECT_EQ(args.values(Option::Dir), std::vector<std::string>{"d"});
    EXPECT_TRUE(args.values(Option::Json).empty());
    EXPECT_TRUE(args.values(Option::Count).empty());
}

// The verb table: the verb named first, or the run ended with the help (status 0, standard
// output) or a usage problem (status 2, standard error).
// A value that may be left out is taken only as "NAME=VALUE" or from a plain word after it, so
// that a file's name after the option stays an operand.
TEST(Arguments, AnOptionalValueIsAPlainWordOrJoined) {
    enum class Named { Subckt, Count };
    constexpr cli::OptionRow<Named> named[] = {{Named::Subckt, "--subckt", OptionalWord}};
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> operands;
        std::string value;
    };
    const Case cases[] = {
        {{"--subckt"}, {}, ""},
        {{"--subckt", "in_match2", "a.zmatch"}, {"a.zmatch"}, "in_match2"},
        {{"--subckt", "a.zmatch"}, {"a.zmatch"}, ""},
        {{"--subckt", "-o"}, {}, ""},
        {{"--subckt=my.name"}, {}, "my.name"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.args.size() > 1 ? k.args[1] : k.args[0]);
        const cli::Arguments args = cli::readArguments(k.args, named);
        if (k.args.size() == 2 && k.args[1] == "-o") {
            EXPECT_EQ(args.problem, "unknown option -o");
            continue;
        }
        EXPECT_EQ(args.problem, "");
        EXPECT_TRUE(args.has(Named::Subckt));
        EXPECT_EQ(args.value(Named::Subckt), k.value);
        EXPECT_EQ(args.operands, k.operands);
    }
}

TEST(Arguments, ChoosesTheVerbOrEndsTheRunWithHelpOrUsage) {
    struct VerbRow {
        std::string_view name;
        std::string_view usage;
        std::string_view help;
    };
    const VerbRow verbs[] = {
        {"go", "go PLACE [--json]", "Goes there."},
        {"stop", "stop", "Stops."},
    };
    const cli::Tool tool = {
        .name = "zm-test",
        .synopsis = "[--dir DIR] VERB",
        .verbPrefix = "[--dir DIR] ",
        .verbNote = "       (a note)\n",
        .commonHelp = "Shared.\n",
    };
    struct Case {
        std::vector<std::string> args;
        const VerbRow* verb;
        int status;
        std::string out;
        std::string err;
    };
    const Case cases[] = {
        {{"go", "home", "--json"}, &verbs[0], 0, "", ""},
        {{"--dir", "d", "stop"}, &verbs[1], 0, "", ""},
        {{"--help"},
         nullptr,
         0,
         "usage: zm-test [--dir DIR] VERB\n\nVerbs:\n  go PLACE [--json]\n  stop\n\nShared.\n\n"
         "zm-test VERB --help tells more about one verb.\n",
         ""},
        {{"stop", "-h"},
         nullptr,
         0,
         "usage: zm-test [--dir DIR] stop\n       (a note)\n\nStops.\n\nShared.\n",
         ""},
        {{}, nullptr, 2, "", "zm-test: no verb given (zm-test --help)\n"},
        {{"fly", "--help"}, nullptr, 2, "", "zm-test: unknown verb 'fly' (zm-test --help)\n"},
        {{"go", "--bogus", "--help"}, nullptr, 2, "", "zm-test: unknown option --bogus (zm-test --help)\n"},
        {{"--", "--help"}, nullptr, 2, "", "zm-test: unknown verb '--help' (zm-test --help)\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.args.empty() ? "(none)" : k.args[0]);
        const cli::Arguments args = cli::readArguments(k.args, Options);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        int status = -1;
        const VerbRow* verb = cli::chooseVerb(tool, args, verbs, status);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(verb, k.verb);
        EXPECT_EQ(status, k.status);
        EXPECT_EQ(out, k.out);
        EXPECT_EQ(err, k.err);
    }
}

}  // namespace
