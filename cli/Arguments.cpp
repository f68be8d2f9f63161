/*
 * Reads a tool's arguments against its option table and turns the tool's texts into help and
 * refusals. readArguments walks the arguments once, sending each to the operands, the help flag or
 * the slot of its option's enum value. chooseVerb then reads that result: a stored problem becomes
 * a BadUsage refusal, --help prints help, and otherwise it answers the verb's index. Every refusal
 * goes through refuse, which writes one line to standard error and hands the status back.
 */
#include "cli/Arguments.h"

#include <algorithm>
#include <cctype>
#include <iostream>

namespace cli {

// ---- Reading ----

namespace {

// The table's row that `arg` spells: exactly, or as "NAME=VALUE" (`joined`) for an option that
// takes a value.
struct Match {
    const OptionSpelling* row = nullptr;
    std::string_view spelling;
    bool joined = false;
};

// The first row in table order wins, its name tried before its alias. Only non-flags match the
// joined form: "--dir=/tmp" against "--dir" has arg[5] == '=', while "-v=1" for a flag is unknown.
Match findOption(std::string_view arg, std::span<const OptionSpelling> options) {
    for (const OptionSpelling& row : options) {
        for (std::string_view name : {row.name, row.alias}) {
            if (name.empty()) continue;
            if (arg == name) return {&row, name, false};
            if (row.kind != OptionKind::Flag && arg.size() > name.size() && arg.starts_with(name) &&
                arg[name.size()] == '=')
                return {&row, name, true};
        }
    }
    return {};
}

// The empty text is not plain, and "out.txt" is not, for its '.'.
bool isPlainWord(std::string_view text) {
    bool plain = !text.empty();
    for (char c : text) plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
    return plain;
}

}  // namespace

Arguments readArguments(const std::vector<std::string>& args, std::span<const OptionSpelling> options,
                        Repeats repeats) {
    Arguments out;
    size_t count = 0;
    // Sizes both vectors to the largest option value plus one, so every row indexes in range; with
    // an empty table both stay empty.
    for (const OptionSpelling& row : options) count = std::max(count, row.option + 1);
    out.values_.resize(count);
    out.every_.resize(count);
    // Keeps the first problem and returns what was read so far; nothing after it is read.
    auto fail = [&](std::string problem) {
        out.problem = std::move(problem);
        return out;
    };

    bool operandsOnly = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (operandsOnly || arg.empty() || arg[0] != '-' || arg == "-") {
            out.operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            operandsOnly = true;
            continue;
        }
        // Tested before the table, so a row spelt "--help" never matches.
        if (arg == "--help" || arg == "-h") {
            out.help = true;
            continue;
        }
        const Match match = findOption(arg, options);
        if (!match.row) return fail("unknown option " + arg);
        std::string value;
        if (match.joined) {
            // May be empty: "--dir=" gives "", and the option still counts as given.
            value = arg.substr(match.spelling.size() + 1);
        } else if (match.row->kind == OptionKind::Valued) {
            if (i + 1 >= args.size()) return fail(std::string(match.spelling) + " needs a value");
            value = args[++i];
        } else if (match.row->kind == OptionKind::OptionalWord && i + 1 < args.size() && isPlainWord(args[i + 1])) {
            value = args[++i];
        }
        std::optional<std::string>& slot = out.values_[match.row->option];
        // Checked before recording, so a refused repeat leaves the earlier value alone; an empty
        // value still fills the slot.
        if (slot && repeats == Repeats::Refused) return fail(std::string(match.row->name) + " given twice");
        out.every_[match.row->option].push_back(value);
        slot = std::move(value);
    }
    return out;
}

// ---- Messages and help ----

int Tool::refuse(const std::string& what, int status) const {
    std::cerr << name << ": " << what << "\n";
    return status;
}

int Tool::refuseUsage(const std::string& problem) const {
    return refuse(problem + " (" + std::string(name) + " --help)", BadUsage);
}

int Tool::refuseVerbUsage(std::string_view usage) const {
    return refuse("usage: " + std::string(name) + " " + std::string(usage), BadUsage);
}

int Tool::refuseOutOfMemory() const {
    return refuse("not enough memory for this request");
}

void printToolHelp(const Tool& tool, std::span<const VerbText> verbs) {
    std::cout << "usage: " << tool.name << " " << tool.synopsis << "\n\nVerbs:\n";
    for (const VerbText& verb : verbs) std::cout << "  " << verb.usage << "\n";
    std::cout << "\n" << tool.commonHelp << "\n" << tool.name << " VERB --help tells more about one verb.\n";
}

void printVerbHelp(const Tool& tool, std::string_view usage, std::string_view help) {
    std::cout << "usage: " << tool.name << " " << tool.verbPrefix << usage << "\n"
              << tool.verbNote << "\n"
              << help << "\n\n"
              << tool.commonHelp;
}

int chooseVerb(const Tool& tool, const Arguments& args, std::span<const VerbText> verbs, int& status) {
    // Preset so that each -1 return that prints no help reports a usage problem.
    status = BadUsage;
    if (!args.problem.empty()) {
        tool.refuseUsage(args.problem);
        return -1;
    }
    if (args.operands.empty()) {
        if (!args.help) {
            tool.refuseUsage("no verb given");
            return -1;
        }
        printToolHelp(tool, verbs);
        status = Done;
        return -1;
    }
    const std::string& name = args.operands[0];
    const auto verb =
        std::find_if(verbs.begin(), verbs.end(), [&](const VerbText& v) { return v.name == name; });
    // Looked up before the help check, so "--help" with an unknown verb is still refused.
    if (verb == verbs.end()) {
        tool.refuseUsage("unknown verb '" + name + "'");
        return -1;
    }
    if (args.help) {
        printVerbHelp(tool, verb->usage, verb->help);
        status = Done;
        return -1;
    }
    status = Done;
    return int(verb - verbs.begin());
}

}  // namespace cli
