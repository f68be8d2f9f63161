// The device library as a whole: read and checked, changed in memory, and written back so that
// the program never pairs an index with a data file it does not belong to.
//
// A change is written as a complete new pair beside the library ("datafile.bin.new", then
// "devfile.asc.new": the index's arrival is the commit point), each under a temporary name,
// fsync'd, then renamed. It is then put in place in three renames: an index of only the devices
// whose blocks stay where they are (so it fits the old data and the new), the new data, the new
// index. A run that dies after the commit point is finished by the next run (recoverLibrary);
// one that dies before it leaves the old pair, and the next run drops the half-written files.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/DeviceData.h"
#include "platform/FolderLock.h"

struct LibraryDevice {
    std::string name;
    std::vector<DevicePoint> points;  // 1 to 11, single-precision values
    bool interpolated = false;        // noted in the index's count field, after the digits
};

struct Library {
    std::vector<LibraryDevice> devices;
    size_t unusedDataBytes = 0;  // past the last device's block: belong to nothing
};

// The files the change is staged in, beside the library.
constexpr const char* PendingIndexFile = "devfile.asc.new";
constexpr const char* PendingDataFile = "datafile.bin.new";
constexpr const char* TemporaryPrefix = ".zmatch-library.";

// ---- Names ----

// Empty when the entry screen can build `name` (a prefix and the digits of a whole number);
// otherwise the rule, for the message.
std::string deviceNameProblem(std::string_view name);

// ---- Bytes ----

// Reads an index (raw bytes, read as the program reads it) and its data file. Returns what is
// damaged, or "" with `library` filled.
std::string parseLibrary(std::string_view rawIndex, std::string_view data, Library& library);
std::string encodeIndex(const Library& library);
std::string encodeData(const Library& library);

// The readable source that the build turns into the sample library: "device NAME" lines, each
// followed by "freq Rin Xin Rout Xout" lines; "#" starts a comment. "" or "line N: what".
std::string parseDeviceSource(std::string_view text, Library& library);

// ---- Files in a folder ----

// Takes the folder's exclusive lock into `lock`, so that two runs never interleave and the
// program's lookup, which reads the pair under a shared lock, never sees half a change. Waits a
// little for a lookup or another run to end. Returns why it could not, or "".
std::string lockFolder(const std::string& folder, FolderLock& lock);

// Finishes or drops a change that a run left unfinished. `done` says what was done ("" when
// there was nothing to do). Returns an error, or "".
std::string recoverLibrary(const std::string& folder, std::string& done);

// Reads the folder's library; a folder without either file holds an empty library. Returns
// what is damaged, or "".
std::string loadLibrary(const std::string& folder, Library& library);

// Replaces the folder's library with `updated` (see the top of this file).
std::string saveLibrary(const std::string& folder, const Library& updated);

// The steps of a save, for tests that simulate a run dying after one of them.
enum class SaveStep { PendingDataWritten, PendingIndexWritten, SharedIndexInstalled, DataInstalled, IndexInstalled };
void setSaveFaultHook(std::function<void(SaveStep)> hook);
