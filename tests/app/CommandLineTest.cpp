/*
 * Tests parseCommandLine and runCommandLine against tables of argument lists. One test checks the
 * action, design path and resume flag for accepted lists. Another checks that refused lists give
 * Usage and their exact reason. The last runs the whole command line with standard output and
 * error captured, then checks the exit status and pieces of text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace {

// Puts a program name at argv[0], so the parser sees the case's arguments from index 1 onward.
CommandLine parse(std::vector<const char*> args) {
    args.insert(args.begin(), "zmatch");
    return parseCommandLine(int(args.size()), args.data());
}

TEST(CommandLine, AsksForWhatItsArgumentsSay) {
    using Action = CommandLine::Action;
    struct Case {
        std::vector<const char*> args;
        Action action;
        const char* design;
        bool resume;
    };
    // "--version" before "--help" still gives Help, so the order of the two does not decide the
    // action.
    const Case cases[] = {
        {{}, Action::Run, "", false},
        {{"--help"}, Action::Help, "", false},
        {{"-h"}, Action::Help, "", false},
        {{"--version"}, Action::Version, "", false},
        {{"--resume"}, Action::Run, "", true},
        {{"filter.zm"}, Action::Run, "filter.zm", false},
        {{"--", "--help"}, Action::Run, "--help", false},  // a design whose name begins with dashes
        {{"-"}, Action::Run, "-", false},
        {{"--version", "--help"}, Action::Help, "", false},
        {{"--help", "--resume", "filter.zm"}, Action::Help, "filter.zm", true},  // help wins over a clash
    };
    for (const Case& k : cases) {
        const CommandLine line = parse(k.args);
        // Labels each failure by its first argument; the empty list would have no args[0].
        const std::string what = k.args.empty() ? "(none)" : k.args[0];
        EXPECT_EQ(line.action, k.action) << what;
        EXPECT_EQ(line.designPath, k.design) << what;
        EXPECT_EQ(line.resume, k.resume) << what;
    }
}

TEST(CommandLine, RefusesAnythingElseWithItsReason) {
    struct Case {
        std::vector<const char*> args;
        const char* problem;
    };
    // "--bogus" before "--help" is still refused, so an unknown option outranks help.
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-v"}, "unknown option '-v'"},
        {{"--help=all"}, "unknown option '--help=all'"},
        {{"--bogus", "--help"}, "unknown option '--bogus'"},
        {{"a.zm", "b.zm"}, "more than one design named"},
        {{""}, "an empty design name"},
        {{"--resume", "a.zm"}, "--resume opens the autosaved design; name no other"},
    };
    for (const Case& k : cases) {
        const CommandLine line = parse(k.args);
        EXPECT_EQ(line.action, CommandLine::Action::Usage) << k.problem;
        // The reason is compared as exact text, not as a piece of it.
        EXPECT_EQ(line.problem, k.problem);
    }
}

// What a user sees: help and version on standard output with status 0, the usage on standard
// error with status 2.
TEST(CommandLine, AnswersWithTheStatusAndTheText) {
    struct Case {
        std::vector<const char*> args;
        int status;
        const char* out;  // a piece of standard output
        const char* err;  // a piece of standard error
    };
    const Case cases[] = {
        {{"--help"}, 0, "usage: zmatch", ""},
        {{"--version"}, 0, "zmatch " ZMATCH_TEST_VERSION "\n", ""},
        {{"--bogus"}, 2, "", "zmatch: unknown option '--bogus'\nusage: zmatch"},
    };
    for (const Case& k : cases) {
        std::vector<const char*> args = k.args;
        args.insert(args.begin(), "zmatch");
        // Both streams are captured before the run and read back after it, so only
        // runCommandLine's text is compared.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int status = runCommandLine(int(args.size()), args.data());
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, k.status) << k.args[0];
        // Finding "" always succeeds at 0, so an empty expected piece passes here; the checks
        // below then require that stream to be wholly empty.
        EXPECT_NE(out.find(k.out), std::string::npos) << out;
        EXPECT_NE(err.find(k.err), std::string::npos) << err;
        if (!*k.out) {
            EXPECT_EQ(out, "") << k.args[0];
        }
        if (!*k.err) {
            EXPECT_EQ(err, "") << k.args[0];
        }
    }
}

}  // namespace
