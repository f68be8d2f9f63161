/*
 * Builds the folders the program searches and writes, and the autosave file paths inside the state
 * folder. The executable's folder comes from /proc/self/exe unless a test overrides it, and the
 * installed data folder, XDG folders and autosave paths are built from it and from the
 * environment. A folder that cannot be found comes back as "", so callers treat it as missing.
 * Search lists put the current folder first, then write each folder in plain form, dropping empty
 * ones and repeats. For --resume, autosave slots are ranked by when they were last written, and
 * slots whose lock a run holds are passed over.
 */
#include "platform/Paths.h"
#include "platform/FileLock.h"
#include "platform/Program.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>

namespace {

// When not empty, executableFolder answers this without reading /proc; overrideExecutableFolder
// sets it, and "" clears it.
std::string executableFolderOverride;

// The program's own folder below each base folder: XDG data, XDG state and the installed share.
const std::string OwnFolder = std::string("/") + ProgramName;

// An XDG base folder: the variable when it holds an absolute path, else the default below HOME.
std::string xdgFolder(const char* variable, const char* fallbackBelowHome) {
    const char* value = std::getenv(variable);
    // A relative value is ignored and falls back below HOME: XDG_STATE_HOME=/tmp/s gives
    // "/tmp/s/zmatch", while XDG_STATE_HOME=s gives "$HOME/.local/state/zmatch".
    if (value && value[0] == '/') return std::string(value) + OwnFolder;
    const char* home = std::getenv("HOME");
    // Without HOME there is no folder at all, and the empty answer makes autosave paths "" as
    // well.
    if (!home || !*home) return {};
    return std::string(home) + "/" + fallbackBelowHome + OwnFolder;
}

// The folders in order, each written plainly ("bin/../share" as "share"), without the empty
// ones and without repeats.
std::vector<std::string> searchList(std::initializer_list<std::string> folders) {
    std::vector<std::string> list;
    for (const std::string& folder : folders) {
        if (folder.empty()) continue;
        std::string plain = std::filesystem::path(folder).lexically_normal().string();
        // lexically_normal keeps a trailing slash ("a/b/.." becomes "a/"), so it is cut to let
        // "a/" and "a" match as repeats; a lone "/" is kept.
        if (plain.size() > 1 && plain.back() == '/') plain.pop_back();
        // The first occurrence wins, so a folder keeps its nearest place in the search order.
        if (std::find(list.begin(), list.end(), plain) == list.end()) list.push_back(plain);
    }
    return list;
}

}  // namespace

std::string executableFolder() {
    if (!executableFolderOverride.empty()) return executableFolderOverride;
    char path[PATH_MAX];
    // readlink does not write a terminator, so one byte is left free for it; a failure (-1) or an
    // empty link gives "".
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    path[n] = '\0';
    std::string s(path);
    const size_t slash = s.rfind('/');
    // "/usr/bin/zmatch" gives "/usr/bin".
    return slash == std::string::npos ? std::string{} : s.substr(0, slash);
}

void overrideExecutableFolder(const std::string& folder) { executableFolderOverride = folder; }

std::string installedDataFolder() {
    const std::string bin = executableFolder();
    if (bin.empty()) return {};
    // Gives e.g. "/usr/bin/../share/zmatch"; searchList writes it plainly as "/usr/share/zmatch".
    return bin + "/../share" + OwnFolder;
}

std::string userDataFolder() { return xdgFolder("XDG_DATA_HOME", ".local/share"); }

std::string userStateFolder() { return xdgFolder("XDG_STATE_HOME", ".local/state"); }

std::string currentFolder() {
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    return error ? std::string(".") : here.string();
}

std::vector<std::string> fontFolders() {
    return searchList({currentFolder(), executableFolder(), installedDataFolder()});
}

std::vector<std::string> deviceLibraryFolders() {
    return searchList({currentFolder(), userDataFolder(), installedDataFolder()});
}

namespace {
// autosave.zmatch, autosave-2.zmatch...; WORD is "" or ".previous".
std::string autosaveFile(int slot, const char* word) {
    const std::string folder = userStateFolder();
    if (folder.empty()) return {};
    std::string path = folder + "/autosave";
    // Slot 1 has no number: slot 1 gives "autosave.zmatch", and slot 3 with ".previous" gives
    // "autosave-3.previous.zmatch".
    if (slot > 1) path.append("-").append(std::to_string(slot));
    return path.append(word).append(".zmatch");
}
}  // namespace

std::string autosavePath(int slot) { return autosaveFile(slot, ""); }

std::string previousAutosavePath(int slot) { return autosaveFile(slot, ".previous"); }

std::vector<int> autosavesNewestFirst() {
    std::vector<std::pair<timespec, int>> kept;
    for (int slot = 1; slot <= AutosaveSlots; ++slot) {
        struct stat info {};
        // A slot whose file stat cannot read (most often because it does not exist) is left out.
        if (const std::string path = autosavePath(slot); !path.empty() && ::stat(path.c_str(), &info) == 0)
            kept.push_back({info.st_mtim, slot});
    }
    // Sorts by seconds, then nanoseconds, descending; stable_sort keeps slots with equal times in
    // ascending slot order.
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
        return std::pair(a.first.tv_sec, a.first.tv_nsec) > std::pair(b.first.tv_sec, b.first.tv_nsec);
    });
    std::vector<int> slots;
    for (const auto& [modified, slot] : kept) slots.push_back(slot);
    return slots;
}

std::string autosaveToRead() {
    const std::vector<int> slots = autosavesNewestFirst();
    // The first slot, newest first, for which fileLockHeld answers false.
    for (const int slot : slots)
        if (!fileLockHeld(autosavePath(slot))) return autosavePath(slot);
    // When every slot is held, the newest is read anyway; when there is no autosave, slot 1 is
    // used; with no state folder the path is "".
    return autosavePath(slots.empty() ? 1 : slots.front());
}
