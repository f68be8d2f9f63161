// A command-line tool's arguments, read one way for every tool: operands; "--", after which
// everything is an operand; --help and -h; and the tool's own options from its table, each a
// flag, an option with a value given as "NAME VALUE" or "NAME=VALUE", or one whose value may be
// left out (OptionKind::OptionalWord). An argument that does
// not begin with '-', the empty argument and "-" itself are operands.
//
// The tool keeps a table of its options and, where it has verbs, a table of its verbs (rows
// with `name`, `usage` and `help`); this file turns them into the help texts, the usage
// refusals and the statuses that every tool answers with:
//   0 done, 1 a refusal of the work asked for, 2 a usage problem;
//   messages on standard error as "TOOL: problem", usage problems with "(TOOL --help)".
#pragma once

#include <cstddef>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

enum Status : int { Done = 0, Refused = 1, BadUsage = 2 };

// ---- The options ----

// Flag: no value. Valued: a value always, "NAME VALUE" or "NAME=VALUE". OptionalWord: a value
// that may be left out: "NAME=VALUE", or the next argument when it is a plain word (letters,
// digits and _), never a file's name with its extension.
enum class OptionKind { Flag, Valued, OptionalWord };

// One row of a tool's option table, for the value `option` of the tool's enum.
template <class Id>
struct OptionRow {
    Id option;
    std::string_view name;  // as the user writes it: "-o", "--dir"
    OptionKind kind;
    std::string_view alias = {};  // another spelling of the same option ("--output" beside "-o")
};

// An option given again: its last value counts, or it is a usage problem ("NAME given twice").
enum class Repeats { LastWins, Refused };

// A row of any tool's option table, its enum value as a number.
struct OptionSpelling {
    size_t option;
    std::string_view name;
    OptionKind kind;
    std::string_view alias;
};

class Arguments {
public:
    std::vector<std::string> operands;  // in their order; the verb first where the tool has verbs
    bool help = false;                  // --help or -h, wherever it stands
    std::string problem;                // the first usage problem; "" when the arguments read

    template <class Id>
    bool has(Id option) const {
        return size_t(option) < values_.size() && values_[size_t(option)].has_value();
    }
    // The option's value; "" for a flag or an option not given.
    template <class Id>
    const std::string& value(Id option) const {
        return has(option) ? *values_[size_t(option)] : empty_;
    }
    // Every value the option was given, in their order (an option a tool takes again and again:
    // "--band A --band B"); none when not given.
    template <class Id>
    const std::vector<std::string>& values(Id option) const {
        return size_t(option) < every_.size() ? every_[size_t(option)] : none_;
    }

private:
    friend Arguments readArguments(const std::vector<std::string>& args,
                                   std::span<const OptionSpelling> options, Repeats repeats);
    std::vector<std::optional<std::string>> values_;  // by the option's enum value
    std::vector<std::vector<std::string>> every_;     // the same, every value given
    std::string empty_;
    std::vector<std::string> none_;
};

Arguments readArguments(const std::vector<std::string>& args, std::span<const OptionSpelling> options,
                        Repeats repeats = Repeats::LastWins);

template <class Id, size_t N>
Arguments readArguments(const std::vector<std::string>& args, const OptionRow<Id> (&options)[N],
                        Repeats repeats = Repeats::LastWins) {
    std::vector<OptionSpelling> spellings;
    for (const OptionRow<Id>& row : options)
        spellings.push_back({size_t(row.option), row.name, row.kind, row.alias});
    return readArguments(args, spellings, repeats);
}

// ---- The tool and its verbs ----

// What a tool's messages and help texts share.
struct Tool {
    std::string_view name = {};        // begins every message: "zmatch-library"
    std::string_view synopsis = {};    // its usage line after its name: "[--dir DIR] VERB [ARGUMENTS]"
    std::string_view verbPrefix = {};  // before a verb's usage in its help: "[--dir DIR] "
    std::string_view verbNote = {};    // lines under a verb's usage line, each ending in "\n"
    std::string_view commonHelp = {};  // closes every help text

    // "TOOL: what" on standard error; answers `status`.
    int refuse(const std::string& what, int status = Refused) const;
    // "TOOL: problem (TOOL --help)" on standard error; answers BadUsage.
    int refuseUsage(const std::string& problem) const;
    // "TOOL: usage: TOOL USAGE" on standard error; answers BadUsage.
    int refuseVerbUsage(std::string_view usage) const;
    // "TOOL: not enough memory ..." on standard error; answers Refused.
    int refuseOutOfMemory() const;
};

// Runs a tool's work (its main's `run`). Memory running out on the way, under a limit or on a
// small machine, ends the run as a refusal with its message and status 1, never as an abort:
// what was being built is given up whole.
template <class Work>
int runRefusingOutOfMemory(const Tool& tool, Work&& work) {
    try {
        return work();
    } catch (const std::bad_alloc&) {
        return tool.refuseOutOfMemory();
    }
}

struct VerbText {
    std::string_view name;
    std::string_view usage;
    std::string_view help;
};

void printToolHelp(const Tool& tool, std::span<const VerbText> verbs);
void printVerbHelp(const Tool& tool, std::string_view usage, std::string_view help);

// The verb that the first operand names, as its index in `verbs`; or -1 when the run ends here
// with `status`: the tool's or the verb's help printed (Done), or a usage problem told
// (BadUsage): the arguments' problem, no verb, or an unknown one.
int chooseVerb(const Tool& tool, const Arguments& args, std::span<const VerbText> verbs, int& status);

template <class Row, size_t N>
std::vector<VerbText> verbTexts(const Row (&verbs)[N]) {
    std::vector<VerbText> texts;
    for (const Row& row : verbs) texts.push_back({row.name, row.usage, row.help});
    return texts;
}

template <class Row, size_t N>
const Row* chooseVerb(const Tool& tool, const Arguments& args, const Row (&verbs)[N], int& status) {
    const int index = chooseVerb(tool, args, verbTexts(verbs), status);
    return index < 0 ? nullptr : &verbs[index];
}

}  // namespace cli
