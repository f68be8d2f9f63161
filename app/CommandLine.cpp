/*
 * Turns the program's arguments into one action and carries it out. parseCommandLine fills a
 * CommandLine, and runCommandLine prints the help, the version or the usage for that action, or
 * passes the parsed line to the design session. An unknown option, a second design name or an
 * empty name stops parsing at once. Help and version go to stdout, with status 0 only if the text
 * was written; usage goes to stderr with status 2.
 */
#include "app/CommandLine.h"

#include <cstring>

#include "app/DesignSession.h"

#ifndef ZMATCH_VERSION
#define ZMATCH_VERSION "unknown"
#endif

namespace {
constexpr const char* UsageLine = "usage: zmatch [DESIGN | --resume | --help | --version]";
}  // namespace

CommandLine parseCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    // Sets Usage, drops any action chosen earlier and returns a copy of the line, so each caller
    // can return it at once.
    auto refuse = [&](std::string problem) {
        line.action = CommandLine::Action::Usage;
        line.problem = std::move(problem);
        return line;
    };
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        // A lone "-" is not an option: it is taken as a design name, as is every argument after
        // "--". For example, "zmatch -- --help" names a design called "--help".
        if (!optionsEnded && a[0] == '-' && a[1] != '\0') {
            if (std::strcmp(a, "--") == 0) optionsEnded = true;
            else if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) line.action = CommandLine::Action::Help;
            else if (std::strcmp(a, "--version") == 0) line.action = CommandLine::Action::Version;
            else if (std::strcmp(a, "--resume") == 0) line.resume = true;
            else return refuse(std::string("unknown option '") + a + "'");
            continue;
        }
        // This check runs before the options are weighed, so "zmatch a b --help" is refused rather
        // than showing help.
        if (!line.designPath.empty()) return refuse("more than one design named");
        if (a[0] == '\0') return refuse("an empty design name");
        line.designPath = a;
    }
    // Only a Run needs the conflict check, so "--resume DESIGN --help" still shows help; a later
    // --help or --version replaces an earlier one.
    if (line.action != CommandLine::Action::Run) return line;
    if (line.resume && !line.designPath.empty()) return refuse("--resume opens the autosaved design; name no other");
    return line;
}

void printVersion(std::FILE* out) { std::fprintf(out, "zmatch %s\n", ZMATCH_VERSION); }

void printUsage(std::FILE* out, const std::string& problem) {
    if (!problem.empty()) std::fprintf(out, "zmatch: %s\n", problem.c_str());
    std::fprintf(out, "%s\nTry 'zmatch --help' for more.\n", UsageLine);
}

void printHelp(std::FILE* out) {
    std::fprintf(out,
                 "%s\n"
                 "Interactive design of RF impedance-matching ladder networks on a Smith chart.\n"
                 "\n"
                 "  DESIGN      open this design file and keep it saved (created at the first save)\n"
                 "  --resume    open the design autosaved by the last run without a DESIGN\n"
                 "  --help      show this help and end\n"
                 "  --version   show the version and end\n"
                 "\n"
                 "Without arguments zmatch starts a new design and autosaves it.\n"
                 "\n"
                 "The fonts (*.FON) are looked for in the current folder, beside the program, then in\n"
                 "its installed data folder; the device library (devfile.asc and datafile.bin) in the\n"
                 "current folder, then $XDG_DATA_HOME/zmatch (~/.local/share/zmatch), then the\n"
                 "installed data folder. zmatch-library keeps a device library of your own.\n"
                 "The keys, the mouse and the files are described in the manual page, zmatch(1).\n",
                 UsageLine);
}

namespace {
// Status 0 only when the text really went out: "zmatch --help > /dev/full" must not succeed.
int finishOutput(std::FILE* out) {
    // fflush reports failures of this write, and ferror catches earlier buffered ones.
    if (std::fflush(out) == 0 && !std::ferror(out)) return 0;
    std::fprintf(stderr, "zmatch: cannot write the answer\n");
    return 1;
}
}  // namespace

int runCommandLine(int argc, const char* const* argv) {
    const CommandLine line = parseCommandLine(argc, argv);
    switch (line.action) {
    case CommandLine::Action::Help: printHelp(stdout); return finishOutput(stdout);
    case CommandLine::Action::Version: printVersion(stdout); return finishOutput(stdout);
    case CommandLine::Action::Usage: printUsage(stderr, line.problem); return 2;
    case CommandLine::Action::Run: break;
    }
    return runDesignSession(line);
}
