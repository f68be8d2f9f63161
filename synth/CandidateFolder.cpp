#include "synth/CandidateFolder.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>

#include "design/DesignFile.h"
#include "design/FileWriting.h"

namespace fs = std::filesystem;

namespace {

using fileio::syncFolder;

constexpr const char* Extension = ".zmatch";
// A run's private folder inside FOLDER, and the file in it that says its set is complete and
// going into place (holding the set's count).
constexpr const char* StagingPrefix = ".zmatch-synth-";
constexpr const char* CommittedName = "committed";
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


// Held while a run looks at or changes the folder: flock on the folder itself, so that a run
// never takes another live run's private folder for one that an interrupted run left behind.
class FolderHold {
   public:
    explicit FolderHold(const std::string& folder) {
        fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ >= 0)
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~FolderHold() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderHold(const FolderHold&) = delete;
    FolderHold& operator=(const FolderHold&) = delete;

   private:
    int fd_ = -1;
};

// SIGINT, SIGTERM, SIGHUP and SIGQUIT wait while the set goes into place: a stop asked for then
// ends the run once the folder holds one whole set.
class StopsHeld {
   public:
    StopsHeld() {
        sigset_t stops;
        sigemptyset(&stops);
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&stops, s);
        ::sigprocmask(SIG_BLOCK, &stops, &before_);
    }
    ~StopsHeld() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }
    StopsHeld(const StopsHeld&) = delete;
    StopsHeld& operator=(const StopsHeld&) = delete;

   private:
    sigset_t before_;
};

// The count of a complete set in a private folder, or 0 when the run that made it stopped before
// its set was complete.
int committedCount(const fs::path& staging) {
    std::ifstream file(staging / CommittedName);
    int count = 0;
    if (!(file >> count) || count < 1) return 0;
    return count;
}

bool isStaging(const fs::directory_entry& entry) {
    std::error_code error;
    return entry.path().filename().string().rfind(StagingPrefix, 0) == 0 && entry.is_directory(error) &&
           !entry.is_symlink(error);
}

// What an interrupted run left in the folder, finished or undone: a complete set goes into place
// (earlier designs numbered past it removed), anything else is removed, the earlier designs never
// having been touched. "" when done; otherwise why not.
std::string finishInterrupted(const std::string& folder, const std::string& input) {
    std::error_code error;
    std::vector<fs::path> left;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (isStaging(*it)) left.push_back(it->path());
    for (const fs::path& staging : left) {
        const int count = committedCount(staging);
        if (count > 0) {
            // The set stands as the run meant it; the design read is never what it replaces.
            std::vector<int> numbered;
            for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
                const int n = candidateNumber(entry.path().filename().string());
                if (n > count || (n > 0 && fs::exists(staging / entry.path().filename(), error)))
                    numbered.push_back(n);
            }
            for (int n : numbered) {
                std::error_code same;
                if (fs::equivalent(candidatePath(folder, n), input, same))
                    return candidatePath(folder, n).string() +
                           " is the design read, and an interrupted run's set would replace it: give another "
                           "folder; nothing is written";
            }
            for (int k = 1; k <= count; ++k) {
                const fs::path from = staging / (std::to_string(k) + Extension);
                if (!fs::exists(from, error)) continue;
                fs::rename(from, candidatePath(folder, k), error);
                if (error)
                    return candidatePath(folder, k).string() + ": cannot finish an interrupted run's set: " +
                           error.message() + "; nothing is written";
            }
            for (int n : numbered)
                if (n > count) fs::remove(candidatePath(folder, n), error);
        }
        fs::remove_all(staging, error);
        if (error)
            return staging.string() + ": cannot remove what an interrupted run left: " + error.message() +
                   "; nothing is written";
    }
    if (!left.empty()) syncFolder(folder);
    return "";
}

// Whether a file can be made in `folder` or, when it does not exist yet, in the nearest folder
// above it that does: "" when it can, otherwise why not.
std::string writableProblem(const std::string& folder) {
    std::error_code error;
    fs::path probeIn = fs::absolute(folder, error);
    if (error) return folder + ": " + error.message() + "; nothing is written";
    while (!fs::exists(probeIn, error) && probeIn.has_relative_path()) probeIn = probeIn.parent_path();
    if (!fs::is_directory(probeIn, error))
        return folder + ": cannot create the folder: " + probeIn.string() + " is not a folder; nothing is written";
    std::string probe = (probeIn / (std::string(StagingPrefix) + "XXXXXX")).string();
    if (::mkdtemp(probe.data()) == nullptr)
        return folder + ": cannot create a file there: " + std::strerror(errno) + "; nothing is written";
    ::rmdir(probe.c_str());
    return "";
}

}  // namespace

std::string checkCandidateFolder(const std::string& folder, const std::string& input, bool replace) {
    std::vector<int> earlier;
    std::error_code error;
    if (fs::is_directory(folder, error)) {
        const FolderHold hold(folder);
        const std::string unfinished = finishInterrupted(folder, input);
        if (!unfinished.empty()) return unfinished;
    }
    std::string problem = scanFolder(folder, input, replace, earlier);
    if (problem.empty()) problem = writableProblem(folder);
    return problem;
}

bool (*candidateSetStop)(int step) = nullptr;

bool writeCandidateSet(const std::string& folder, const std::string& input, bool replace,
                       const std::vector<std::string>& texts, std::vector<std::string>& said,
                       std::string& problem) {
    said.clear();
    const StopsHeld stops;
    std::error_code error;
    const bool made = !fs::exists(folder, error);
    if (made) {
        fs::create_directories(folder, error);
        if (error || !fs::is_directory(folder, error)) {
            problem = folder + ": cannot create the folder: " + error.message() + "; nothing is written";
            return false;
        }
    }
    const FolderHold hold(folder);
    std::vector<int> earlier;
    problem = finishInterrupted(folder, input);
    if (problem.empty()) problem = scanFolder(folder, input, replace, earlier);
    if (!problem.empty()) {
        if (made) fs::remove(folder, error);
        return false;
    }

    std::string staging = (fs::path(folder) / (std::string(StagingPrefix) + "XXXXXX")).string();
    const bool staged = ::mkdtemp(staging.data()) != nullptr;
    const std::string stagingProblem = std::strerror(errno);
    const auto backup = [&](int n) { return fs::path(staging) / ("earlier-" + std::to_string(n) + Extension); };
    const auto fresh = [&](int k) { return fs::path(staging) / (std::to_string(k) + Extension); };
    // Each step that put a file into place, undone the last first: a new design goes back into
    // the private folder, the earlier one back from its copy.
    std::vector<int> placed, removed;
    const auto undo = [&](std::string why) {
        for (auto k = placed.rbegin(); k != placed.rend(); ++k) {
            fs::rename(candidatePath(folder, *k), fresh(*k), error);
            if (std::binary_search(earlier.begin(), earlier.end(), *k))
                fs::rename(backup(*k), candidatePath(folder, *k), error);
        }
        for (int n : removed) fs::rename(backup(n), candidatePath(folder, n), error);
        if (staged) fs::remove_all(staging, error);
        if (made) fs::remove(folder, error);
        problem = std::move(why) + "; nothing is written";
        return false;
    };
    if (!staged) return undo(folder + ": cannot create a file there: " + stagingProblem);

    const int count = int(texts.size());
    for (int k = 1; k <= count; ++k) {
        const std::string file = fresh(k).string();
        std::string why;
        if (!saveDesignText(file, texts[size_t(k - 1)], why)) {
            // Named as the user knows the file, not by its place while it is written.
            if (why.compare(0, file.size(), file) == 0)
                why.replace(0, file.size(), candidatePath(folder, k).string());
            else
                why = candidatePath(folder, k).string() + ": " + why;
            return undo(why);
        }
    }
    // A copy of each earlier design (a second name for it where the file system allows), so that
    // a failure while the set goes into place can put them back.
    for (int n : earlier) {
        fs::create_hard_link(candidatePath(folder, n), backup(n), error);
        if (error) fs::copy(candidatePath(folder, n), backup(n), fs::copy_options::copy_symlinks, error);
        if (error) return undo(candidatePath(folder, n).string() + ": cannot keep a copy of it: " + error.message());
    }
    // From here the set is complete: a run stopped past this point is finished by the next.
    int step = 0;
    if (candidateSetStop && candidateSetStop(++step)) return false;
    {
        const fs::path mark = fs::path(staging) / CommittedName;
        std::ofstream(mark) << count << "\n";
        const int fd = ::open(mark.c_str(), O_RDONLY | O_CLOEXEC);
        const bool marked = fd >= 0 && ::fsync(fd) == 0 && committedCount(staging) == count;
        if (fd >= 0) ::close(fd);
        if (!marked) return undo(staging + ": cannot mark the set complete: " + std::strerror(errno));
        syncFolder(staging);
    }
    for (int k = 1; k <= count; ++k) {
        if (candidateSetStop && candidateSetStop(++step)) return false;
        fs::rename(fresh(k), candidatePath(folder, k), error);
        if (error) return undo(candidatePath(folder, k).string() + ": cannot put it in place: " + error.message());
        placed.push_back(k);
    }
    for (int n : earlier) {
        if (n <= count) continue;
        if (candidateSetStop && candidateSetStop(++step)) return false;
        fs::remove(candidatePath(folder, n), error);
        if (error) return undo(candidatePath(folder, n).string() + ": cannot remove it: " + error.message());
        removed.push_back(n);
    }
    syncFolder(folder);
    if (candidateSetStop && candidateSetStop(++step)) return false;
    fs::remove_all(staging, error);
    syncFolder(folder);

    for (int k = 1; k <= count; ++k) {
        const bool replaced = std::binary_search(earlier.begin(), earlier.end(), k);
        said.push_back((replaced ? "replaced " : "wrote ") + candidatePath(folder, k).string());
    }
    for (int n : earlier)
        if (n > count) said.push_back("removed " + candidatePath(folder, n).string());
    return true;
}
