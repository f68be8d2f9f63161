// The command line: zmatch [DESIGN | --resume | --help | --version].
#pragma once

#include <cstdio>
#include <string>

struct CommandLine {
    enum class Action { Run, Help, Version, Usage };
    Action action = Action::Run;
    std::string designPath;  // DESIGN: the design file to open and keep saved
    bool resume = false;     // --resume: open the autosaved design
    std::string problem;     // for Usage: what was wrong with the arguments
};

CommandLine parseCommandLine(int argc, const char* const* argv);

void printHelp(std::FILE* out);
void printVersion(std::FILE* out);
// The problem, then the one-line usage and where to read more; for a status of 2.
void printUsage(std::FILE* out, const std::string& problem);

// Runs what the command line asks for and answers the exit status.
int runCommandLine(int argc, const char* const* argv);
