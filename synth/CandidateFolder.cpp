#include "synth/CandidateFolder.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "design/DesignFile.h"
#include "design/FileWriting.h"

namespace fs = std::filesystem;

namespace {

using fileio::syncFolder;

constexpr const char* Extension = ".zmatch";
constexpr size_t MostNumberDigits = 9;  // past any count a run writes, and within an int

// The number of a candidate's name ("12.zmatch": 12), or 0 for any other name.
int candidateNumber(const std::string& name) {
    const size_t extension = std::char_traits<char>::length(Extension);
    if (name.size() <= extension || name.compare(name.size() - extension, extension, Extension) != 0)
        return 0;
    const std::string digits = name.substr(0, name.size() - extension);
    if (digits.size() > MostNumberDigits || digits[0] == '0') return 0;
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return 0;
    return std::stoi(digits);
}

fs::path candidatePath(const std::string& folder, int number) {
    return fs::path(folder) / (std::to_string(number) + Extension);
}

// "1.zmatch, 2.zmatch, 3.zmatch" or, for more, the first and the last: "1.zmatch ... 12.zmatch".
std::string namesOf(const std::vector<int>& numbers) {
    std::string text;
    if (numbers.size() > 3)
        return std::to_string(numbers.front()) + Extension + " ... " + std::to_string(numbers.back()) +
               Extension;
    for (int n : numbers) text += (text.empty() ? "" : ", ") + std::to_string(n) + Extension;
    return text;
}

// Looks at the folder: "" and its numbered designs (ascending) when the run may write there.
std::string scanFolder(const std::string& folder, const std::string& input, bool replace,
                       std::vector<int>& earlier) {
    earlier.clear();
    std::error_code error;
    const fs::file_status status = fs::status(folder, error);
    if (!fs::exists(status)) return "";
    if (!fs::is_directory(status)) return folder + ": is not a folder; nothing is written";
    fs::directory_iterator entries(folder, error);
    if (error) return folder + ": cannot read the folder: " + error.message() + "; nothing is written";
    for (const fs::directory_entry& entry : entries) {
        const int number = candidateNumber(entry.path().filename().string());
        if (number == 0) continue;
        const std::string name = entry.path().string();
        std::error_code same;
        if (fs::equivalent(entry.path(), input, same))
            return name + " is the design read: give another folder; nothing is written";
        // A link is replaced as a name, never written through; anything else is no design.
        if (!entry.is_symlink(same) && !entry.is_regular_file(same))
            return name + " is not a design file: give another folder; nothing is written";
        earlier.push_back(number);
    }
    std::sort(earlier.begin(), earlier.end());
    if (!earlier.empty() && !replace)
        return folder + ": holds designs of an earlier run (" + namesOf(earlier) +
               "): give --replace to replace them, or another folder; nothing is written";
    return "";
}

}  // namespace

std::string checkCandidateFolder(const std::string& folder, const std::string& input, bool replace) {
    std::vector<int> earlier;
    return scanFolder(folder, input, replace, earlier);
}

bool writeCandidateSet(const std::string& folder, const std::string& input, bool replace,
                       const std::vector<std::string>& texts, std::vector<std::string>& said,
                       std::string& problem) {
    said.clear();
    std::vector<int> earlier;
    problem = scanFolder(folder, input, replace, earlier);
    if (!problem.empty()) return false;

    std::error_code error;
    const bool made = !fs::exists(folder, error);
    if (made) {
        fs::create_directories(folder, error);
        if (error || !fs::is_directory(folder, error)) {
            problem = folder + ": cannot create the folder: " + error.message() + "; nothing is written";
            return false;
        }
    }
    // Everything the run may have to undo, the last first.
    std::string staging = (fs::path(folder) / ".zmatch-synth-XXXXXX").string();
    const bool staged = ::mkdtemp(staging.data()) != nullptr;
    const std::string stagingProblem = std::strerror(errno);
    std::vector<std::pair<fs::path, fs::path>> moves;  // from, to
    const auto undo = [&](std::string why) {
        for (auto move = moves.rbegin(); move != moves.rend(); ++move)
            fs::rename(move->second, move->first, error);
        if (staged) fs::remove_all(staging, error);
        if (made) fs::remove(folder, error);
        problem = std::move(why) + "; nothing is written";
        return false;
    };
    if (!staged) return undo(folder + ": cannot create a file there: " + stagingProblem);

    for (size_t k = 0; k < texts.size(); ++k) {
        const std::string file = (fs::path(staging) / (std::to_string(k + 1) + Extension)).string();
        std::string why;
        if (!saveDesignText(file, texts[k], why)) {
            // Named as the user knows the file, not by its place while it is written.
            if (why.compare(0, file.size(), file) == 0)
                why.replace(0, file.size(), candidatePath(folder, int(k + 1)).string());
            else
                why = candidatePath(folder, int(k + 1)).string() + ": " + why;
            return undo(why);
        }
    }
    // The earlier run's designs aside, then the new set into place.
    for (int n : earlier) {
        const fs::path aside = fs::path(staging) / ("earlier-" + std::to_string(n) + Extension);
        fs::rename(candidatePath(folder, n), aside, error);
        if (error)
            return undo(candidatePath(folder, n).string() + ": cannot move it aside: " + error.message());
        moves.push_back({candidatePath(folder, n), aside});
    }
    for (size_t k = 0; k < texts.size(); ++k) {
        const fs::path from = fs::path(staging) / (std::to_string(k + 1) + Extension);
        const fs::path to = candidatePath(folder, int(k + 1));
        fs::rename(from, to, error);
        if (error) return undo(to.string() + ": cannot put it in place: " + error.message());
        moves.push_back({from, to});
    }
    syncFolder(folder);
    fs::remove_all(staging, error);

    for (size_t k = 0; k < texts.size(); ++k) {
        const bool replaced = std::binary_search(earlier.begin(), earlier.end(), int(k + 1));
        said.push_back((replaced ? "replaced " : "wrote ") + candidatePath(folder, int(k + 1)).string());
    }
    for (int n : earlier)
        if (n > int(texts.size())) said.push_back("removed " + candidatePath(folder, n).string());
    return true;
}
