// zmatch-library: keeps the device library (devfile.asc and datafile.bin) that the impedance
// entry screen reads: lists and shows its devices, imports Touchstone files, removes devices,
// and builds a library from its readable source (the build makes the sample library with it).
#include <algorithm>
#include <cmath>
#include <optional>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Arguments.h"
#include "library/DeviceImport.h"
#include "library/LibraryStore.h"
#include "library/Touchstone.h"
#include "model/ShortestReal.h"
#include "platform/Paths.h"

namespace {

using enum cli::Status;
using enum cli::OptionKind;

// Caps each input file at 64 MiB (64 << 20 = 67108864 bytes); readInput checks the size only after
// reading the whole file, and its message prints the cap as MaxInputBytes >> 20, which is 64.
constexpr size_t MaxInputBytes = size_t(64) << 20;  // a Touchstone file or a device source

// ---- The options ----

enum class Option { Dir, Freqs, Replace, Count };

// Each row ties an Option to its spelling and to whether it takes a value; Count is not an option
// but the number of rows.
constexpr cli::OptionRow<Option> Options[] = {
    {Option::Dir, "--dir", Valued},
    {Option::Freqs, "--freqs", Valued},
    {Option::Replace, "--replace", Flag},
};
// Adding an Option without a row, or a row without an Option, stops the build here.
static_assert(std::size(Options) == size_t(Option::Count), "one row per option");

// ---- The verbs ----

enum class Verb { List, Show, Add, Remove, Build };

// One row per verb, looked up by cli::chooseVerb and then read by run to check the operand count,
// to gate folder creation and to pick the work.
struct VerbRow {
    Verb verb;
    std::string_view name;
    // Compared in run with operands.size() - 1, because operands[0] is the verb's own name.
    int operands;  // positional arguments after the verb
    // When the chosen folder does not exist, only a verb with writes set creates it; for the
    // others a missing folder means an empty library.
    bool writes;   // may create the user's folder
    std::string_view usage;
    std::string_view help;
};
// usage is what refuseVerbUsage prints when the operand count is wrong; build replaces the whole
// library, so it needs no --replace.
constexpr VerbRow Verbs[] = {
    {Verb::List, "list", 0, false, "list", "Lists every device with its point count and frequency range."},
    {Verb::Show, "show", 1, false, "show NAME",
     "Shows the device's points: frequency in MHz, input R + jX and output R + jX in ohms."},
    {Verb::Add, "add", 2, true, "add NAME FILE.s1p|FILE.s2p [--freqs F1,F2,...] [--replace]",
     "Imports a Touchstone file (version 1.x or 2.0; S, Y or Z data) as device NAME.\n"
     "A 1-port's S11 gives the input and the output impedance; a 2-port's S11 the input and\n"
     "S22 the output impedance, each with the other port terminated in its reference.\n"
     "Without --freqs a file of at most 11 points is taken whole. From a longer one 11 of its\n"
     "points are taken by their position in the file: the first, the last and nine between them at\n"
     "equal steps through the list of points (equal steps in frequency only when the file's are).\n"
     "--freqs takes up to 11 frequencies in MHz within the file's range, separated by commas; a\n"
     "frequency as this tool prints it names the file's point; between the file's points S is\n"
     "interpolated linearly (real and imaginary).\n"
     "NAME is what the entry screen builds: 7R, ZPT, KE or WD followed by the device number,\n"
     "1 to 6 digits without leading zeros. An existing NAME is refused unless --replace."},
    {Verb::Remove, "remove", 1, false, "remove NAME", "Removes the device from the library."},
    {Verb::Build, "build", 1, true, "build DEVICES.txt",
     "Replaces the library with the devices of a readable source: a line \"device NAME\" per\n"
     "device, followed by 1 to 11 lines \"freq Rin Xin Rout Xout\" (MHz, ohms); \"#\" starts a\n"
     "comment."},
};
// Verb has no Count member, so this counts up to Build, and Build must stay the last enumerator.
static_assert(std::size(Verbs) == size_t(Verb::Build) + 1, "one row per verb");

// Describes the order that chooseFolder follows; the two must be changed together.
constexpr std::string_view FolderHelp =
    "The library is the folder given with --dir DIR; otherwise the current folder when it holds a\n"
    "library (devfile.asc or datafile.bin) or when the verb is build; otherwise the user's folder,\n"
    "$XDG_DATA_HOME/zmatch (by default ~/.local/share/zmatch), created when a verb writes.\n";

// Every refusal and the verb lookup go through this one description of the tool.
constexpr cli::Tool Tool = {
    .name = "zmatch-library",
    .synopsis = "[--dir DIR] VERB [ARGUMENTS]",
    .verbPrefix = "[--dir DIR] ",
    .commonHelp = FolderHelp,
};

// ---- Messages ----

int refuse(const std::string& what, int status = Refused) { return Tool.refuse(what, status); }

// A value as stored, in the fewest digits that give it back.
std::string valueText(double value) {
    // Narrowing to float first gives the stored precision's shortest text: 0.1f widened to double
    // would print as 0.100000001490116..., while this prints 0.1.
    return shortestFloatText(float(value));
}

// Expects at least one point; the range is read from the first and last points in their stored
// order.
std::string rangeText(const LibraryDevice& device) {
    return megahertzText(device.points.front().frequency) + " to " + megahertzText(device.points.back().frequency) +
           " MHz";
}

// Singular only for exactly one: 1 gives "1 point", 0 gives "0 points".
std::string pointsText(size_t count) { return std::to_string(count) + (count == 1 ? " point" : " points"); }

// Printed by show under the table of any device marked interpolated.
constexpr std::string_view InterpolatedNote =
    "some points were interpolated between the Touchstone file's (linearly in S, real and imaginary parts)";

// ---- Arguments ----

std::string parseFrequencies(std::string_view text, std::vector<double>& out) {
    // Splits at each comma, trims blanks from each item and converts it with wholeNumber,
    // appending to out; returns "" on success or a message naming the first bad item, so out may
    // already hold the items before it.
    constexpr std::string_view Blanks = " \t";
    while (true) {
        const size_t comma = text.find(',');
        std::string_view item = text.substr(0, comma);
        // "100, 200": blanks around a comma are the user's layout, not part of the number.
        item.remove_prefix(std::min(item.size(), item.find_first_not_of(Blanks)));
        // When the item is all blanks, find_last_not_of gives npos, npos + 1 wraps to 0, and the
        // whole item is removed, just as the prefix step empties it; "  200 " ends as "200".
        item.remove_suffix(item.size() - std::min(item.size(), item.find_last_not_of(Blanks) + 1));
        const std::optional<double> value = wholeNumber(item);
        if (!value) return "--freqs: '" + std::string(item) + "' is not a frequency in MHz";
        out.push_back(*value);
        // The last item has no comma after it, so reaching it is success.
        if (comma == std::string_view::npos) return "";
        // comma + 1 skips the comma itself, so "100,200" continues with "200".
        text.remove_prefix(comma + 1);
    }
}

// Reads in binary mode so no newline translation changes the bytes; success is judged by error
// being empty, so callers pass an empty string.
bool readInput(const std::string& path, std::string& text, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = path + ": cannot read";
        return false;
    }
    // The whole file is read into memory before the size cap is checked.
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    // bad() marks a failed read; reaching end of file alone is not an error here.
    if (file.bad()) error = path + ": cannot read";
    else if (text.size() > MaxInputBytes) error = path + ": larger than " + std::to_string(MaxInputBytes >> 20) + " MiB";
    return error.empty();
}

// ---- The folder ----

bool holdsLibrary(const std::filesystem::path& folder) {
    // Any of the four files counts, the pending ones included; an error from exists counts as
    // absent.
    std::error_code error;
    for (const char* file : {DeviceIndexFile, DeviceDataFile, PendingIndexFile, PendingDataFile})
        if (std::filesystem::exists(folder / file, error)) return true;
    return false;
}

// Tries --dir, which must already exist, then the current folder for build or when it holds a
// library, then the user's data folder, which may not exist yet; returns "" and sets folder, or
// returns a message.
std::string chooseFolder(const cli::Arguments& args, const VerbRow& verb, std::filesystem::path& folder) {
    std::error_code error;
    if (args.has(Option::Dir)) {
        folder = args.value(Option::Dir);
        if (!std::filesystem::is_directory(folder, error))
            return "--dir " + args.value(Option::Dir) + ": no such folder";
    } else if (verb.verb == Verb::Build || holdsLibrary(std::filesystem::current_path(error))) {
        folder = std::filesystem::current_path(error);
    } else {
        const std::string user = userDataFolder();
        if (user.empty()) return "no folder for the library: set HOME or XDG_DATA_HOME, or give --dir";
        folder = user;
    }
    // Makes the path absolute and drops "." and ".." parts, so "a/./b/../c" becomes "a/c" under
    // the current folder.
    folder = std::filesystem::absolute(folder, error).lexically_normal();
    // A trailing separator leaves an empty filename, so "/x/lib/" becomes "/x/lib"; the root is
    // kept because it is its own parent.
    if (!folder.has_filename() && folder != folder.root_path()) folder = folder.parent_path();  // "dir/"
    return "";
}

// ---- The verbs' work ----

int listDevices(const Library& library) {
    // Names are padded to 11 characters and point counts right-aligned in 10; snprintf truncates a
    // line longer than 159 characters.
    for (const LibraryDevice& device : library.devices) {
        char line[160];
        std::snprintf(line, sizeof line, "%-11s %10s   %s%s", device.name.c_str(),
                      pointsText(device.points.size()).c_str(), rangeText(device).c_str(),
                      device.interpolated ? "   (interpolated)" : "");
        std::cout << line << "\n";
    }
    const size_t n = library.devices.size();
    // Gives "no devices", "1 device" or, for example, "3 devices".
    std::cout << (n == 0 ? "no devices" : std::to_string(n) + (n == 1 ? " device" : " devices")) << "\n";
    // Only reported here; the bytes stay in place until a verb saves the library.
    if (library.unusedDataBytes > 0)
        std::cout << "note: " << library.unusedDataBytes << " bytes at the end of " << DeviceDataFile
                  << " belong to no device; the next change drops them\n";
    return Done;
}

// Returns the first device with that name, or nullptr when none has it.
const LibraryDevice* findByName(const Library& library, std::string_view name) {
    for (const LibraryDevice& device : library.devices)
        if (device.name == name) return &device;
    return nullptr;
}

int showDevice(const Library& library, const std::string& name) {
    const LibraryDevice* device = findByName(library, name);
    if (!device) return refuse(name + " is not in the library");
    std::cout << device->name << ": " << pointsText(device->points.size()) << ", " << rangeText(*device) << "\n";
    char line[160];
    // The header uses the same five 12-wide columns as the rows below it.
    std::snprintf(line, sizeof line, "%12s  %12s %12s  %12s %12s\n", "MHz", "input R", "+ jX", "output R", "+ jX");
    std::cout << line;
    for (const DevicePoint& p : device->points) {
        std::snprintf(line, sizeof line, "%12s  %12s %12s  %12s %12s\n", valueText(p.frequency).c_str(),
                      valueText(p.inputResistance).c_str(), valueText(p.inputReactance).c_str(),
                      valueText(p.outputResistance).c_str(), valueText(p.outputReactance).c_str());
        std::cout << line;
    }
    if (device->interpolated) std::cout << "note: " << InterpolatedNote << "\n";
    return Done;
}

// library is a copy that is changed and saved; every check (name, duplicate, port count, --freqs,
// reading, parsing, importing) runs before saveLibrary, so a refused add leaves the files as they
// were.
int addDevice(const std::filesystem::path& folder, Library library, const cli::Arguments& args) {
    const std::string& name = args.operands[1];
    const std::string& path = args.operands[2];
    const std::string problem = deviceNameProblem(name);
    if (!problem.empty()) return refuse("'" + name + "' cannot be used: " + problem);
    LibraryDevice* existing = nullptr;
    // Keeps the last device with the name; the pointer is into the copy.
    for (LibraryDevice& device : library.devices)
        if (device.name == name) existing = &device;
    if (existing && !args.has(Option::Replace))
        return refuse(name + " is already in the library (--replace replaces it)");

    // The port count comes from the file name, for example 2 from ".s2p".
    const int ports = portsOfFileName(path);
    if (ports > MaxTouchstonePorts)
        return refuse(path + ": a " + std::to_string(ports) +
                      "-port file is not supported: a device has one input and one output, so only 1- and 2-port "
                      "files (.s1p, .s2p) can be imported");
    std::vector<double> wanted;
    if (args.has(Option::Freqs)) {
        const std::string error = parseFrequencies(args.value(Option::Freqs), wanted);
        // A malformed --freqs list exits with BadUsage (2), not Refused (1).
        if (!error.empty()) return refuse(error, BadUsage);
    }
    std::string text, error;
    if (!readInput(path, text, error)) return refuse(error);
    const TouchstoneRead read = readTouchstone(text, ports);
    if (!read.error.empty()) return refuse(path + ": " + read.error);
    const ImportedDevice imported = importNetwork(read.network, wanted);
    if (!imported.error.empty()) return refuse(path + ": " + imported.error);

    LibraryDevice device{name, imported.points, imported.interpolated};
    // Replacing keeps the device's place in the list; a new device goes at the end.
    if (existing) *existing = device;
    else library.devices.push_back(device);
    error = saveLibrary(folder.string(), library);
    if (!error.empty()) return refuse(error);
    std::cout << (existing ? "replaced " : "added ") << name << ": " << pointsText(device.points.size()) << ", "
              << rangeText(device) << "\n"
              << imported.note << "\n";
    return Done;
}

// Erases the first device with the name and saves; returning right after the erase means the loop
// never advances the now invalid iterator.
int removeDevice(const std::filesystem::path& folder, Library library, const std::string& name) {
    std::vector<LibraryDevice>& devices = library.devices;
    for (auto it = devices.begin(); it != devices.end(); ++it) {
        if (it->name != name) continue;
        devices.erase(it);
        const std::string error = saveLibrary(folder.string(), library);
        if (!error.empty()) return refuse(error);
        std::cout << "removed " << name << "\n";
        return Done;
    }
    return refuse(name + " is not in the library");
}

// Starts from an empty Library, so the loaded devices are dropped and only the source's devices
// are saved.
int buildLibrary(const std::filesystem::path& folder, const std::string& source) {
    std::string text, error;
    if (!readInput(source, text, error)) return refuse(error);
    Library library;
    error = parseDeviceSource(text, library);
    if (!error.empty()) return refuse(source + ": " + error);
    error = saveLibrary(folder.string(), library);
    if (!error.empty()) return refuse(error);
    std::cout << "built " << library.devices.size() << " devices from " << source << "\n";
    return Done;
}

// Checks the arguments before touching the disk, then chooses and if needed creates the folder,
// locks it, recovers and loads the library, and only then runs the verb.
int run(const std::vector<std::string>& argv) {
    const cli::Arguments args = cli::readArguments(argv, Options);
    int status = Done;
    const VerbRow* verb = cli::chooseVerb(Tool, args, Verbs, status);
    if (!verb) return status;
    // For example "show KE12" gives two operands, and 2 - 1 matches show's one.
    if (int(args.operands.size()) - 1 != verb->operands) return Tool.refuseVerbUsage(verb->usage);
    // Both options are refused for every verb but add, even where they would do nothing.
    if ((args.has(Option::Freqs) || args.has(Option::Replace)) && verb->verb != Verb::Add)
        return refuse("--freqs and --replace belong to add", BadUsage);

    std::filesystem::path folder;
    std::string error = chooseFolder(args, *verb, folder);
    if (!error.empty()) return refuse(error);
    std::cout << "library: " << folder.string() << "\n";
    std::error_code fsError;
    if (!std::filesystem::is_directory(folder, fsError)) {
        if (!verb->writes) {
            // Nothing there yet: an empty library.
            if (verb->verb == Verb::List) return listDevices({});
            // show and remove both take a device name as operands[1], so either is refused by
            // name.
            return refuse(args.operands[1] + " is not in the library");
        }
        // Only add and build reach this, since only they have writes set.
        std::filesystem::create_directories(folder, fsError);
        if (fsError) return refuse(folder.string() + ": cannot create: " + fsError.message());
    }

    // lock stays in scope until run returns, so recovery, loading and the verb all run while it is
    // held.
    FolderLock lock;
    error = lockFolder(folder.string(), lock);
    if (!error.empty()) return refuse(error);
    std::string recovered;
    // Recovery runs after the lock is taken and before loading, so loadLibrary reads the recovered
    // files.
    error = recoverLibrary(folder.string(), recovered);
    if (!error.empty()) return refuse(error);
    if (!recovered.empty()) std::cout << "note: " << recovered << "\n";
    Library library;
    error = loadLibrary(folder.string(), library);
    // A load error refuses before any verb runs, so nothing is saved over the damaged files.
    if (!error.empty()) return refuse("the library is damaged, so it is left as it is: " + error);

    switch (verb->verb) {
        case Verb::List:
            return listDevices(library);
        case Verb::Show:
            return showDevice(library, args.operands[1]);
        case Verb::Add:
            return addDevice(folder, library, args);
        case Verb::Remove:
            return removeDevice(folder, library, args.operands[1]);
        case Verb::Build:
            return buildLibrary(folder, args.operands[1]);
    }
    // Reached only if verb holds a value that no case names.
    return Done;
}

}  // namespace

int main(int argc, char** argv) {
    // argv + 1 drops the program's name, so run's arguments start at the first option or verb.
    return cli::runRefusingOutOfMemory(Tool, [&] { return run(std::vector<std::string>(argv + 1, argv + argc)); });
}
