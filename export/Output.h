// An output written whole or not at all.
#pragma once

#include <string>
#include <span>
#include <string_view>

struct OutputRules {
    std::string input;    // the design being exported, which is never written over
    bool design = false;  // the output is a design, which may replace another design
};

// Writes the text to standard output when `path` is empty. A new name or a plain file is written
// through a locked temporary file beside it (PATH.saving-XXXXXX) that is renamed over it, so that
// a failed or interrupted write leaves no partial output; SIGINT, SIGTERM and SIGHUP remove the
// temporary before the tool ends. A FIFO or a device is written as a stream. Refused with
// `problem` set: the input design itself (also through a link), a folder, and, unless the output
// is a design, a file that is a zmatch design.
bool writeOutput(const std::string& path, std::string_view text, std::string& problem,
                 const OutputRules& rules = {});

// Leftovers of interrupted writes are removed as a design's are (removeSaveLeftovers in
// design/DesignFile.h), except those that a live run still holds locked.

// Several outputs of one run, written all or none: each is checked and refused as above before
// anything is written, then every file is written beside itself, then the streams, and only
// then is each file renamed over its name. A refusal or a failure before the renames leaves
// every output as it was (a stream already written excepted).
struct Output {
    std::string path;  // "" for standard output
    std::string_view text;
    OutputRules rules;
};
constexpr size_t MaxOutputsTogether = 4;
bool writeOutputs(std::span<const Output> outputs, std::string& problem);
