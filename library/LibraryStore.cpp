/*
 * Keeps the device library as an index of fixed-size records and a data file that holds each
 * device's single-precision points end to end in index order, and changes it so that an
 * interrupted run leaves a readable pair. saveLibrary writes a pending data file and then a
 * pending index through writeDurably; once the pending index exists the change counts as
 * committed, and installPending moves both into place. recoverLibrary removes stale temporaries
 * and finishes or drops a change an earlier run left. parseLibrary, encodeIndex and encodeData
 * convert between the files and a Library, and parseDeviceSource reads a text form of devices.
 */
#include "library/LibraryStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace {

// The count field of a device whose points were partly interpolated: the count in 4 columns,
// then this word and a line feed. The lookup reads the digits and stops at the blank.
constexpr std::string_view InterpolatedWord = "interp";
// putRecord cuts names to this length and deviceNameProblem refuses longer ones, so the
// zero-filled field keeps at least one NUL; without it parseLibrary refuses the record.
constexpr size_t MaxNameLength = IndexFieldSize - 1;  // the name field keeps its NUL

// Called at each marked step of a save, so a caller of setSaveFaultHook can act at that exact
// point; while empty, reaching a step does nothing.
std::function<void(SaveStep)> saveFaultHook;
void reached(SaveStep step) {
    if (saveFaultHook) saveFaultHook(step);
}

std::string errnoText() { return std::strerror(errno); }
std::string pathIn(const std::string& folder, std::string_view file) { return folder + "/" + std::string(file); }

bool exists(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// A whole file, or false with errno set. `found` is false for a file that is not there.
bool readWhole(const std::string& path, std::string& bytes, bool& found, size_t limit) {
    bytes.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // found is false only for ENOENT. A missing file returns true with no bytes, so a library not
    // yet created reads as empty, while any other open failure returns false with errno kept.
    found = fd >= 0 || errno != ENOENT;
    if (fd < 0) return errno == ENOENT;
    char chunk[65536];
    ssize_t got;
    while ((got = ::read(fd, chunk, sizeof chunk)) > 0) {
        bytes.append(chunk, size_t(got));
        // Reading stops once past the limit, so a larger file comes back with more than limit
        // bytes, which the caller tests, without being read whole.
        if (bytes.size() > limit) break;
    }
    // close may change errno, so the read's errno is restored for the caller's errnoText.
    const int error = errno;
    ::close(fd);
    errno = error;
    return got >= 0;
}

std::string syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return folder + ": " + errnoText();
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced ? "" : folder + ": cannot sync: " + errnoText();
}

// Written under a temporary name, fsync'd, renamed over `file`, and the folder fsync'd.
std::string writeDurably(const std::string& folder, std::string_view file, std::string_view bytes) {
    // The temporary sits in the same folder so the rename below replaces the file in one step
    // within one file system, and its prefix lets recoverLibrary delete it if this run dies first.
    std::string temporary = pathIn(folder, std::string(TemporaryPrefix) + "XXXXXX");
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return folder + ": cannot create a file: " + errnoText();
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        // Short writes continue where they stopped and interrupted calls are retried; a write of
        // zero bytes ends the loop and is reported below as a failure.
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) break;
        done += size_t(put);
    }
    std::string error;
    // mkstemp creates the file readable by its owner only, so fchmod gives it 0644; fsync puts the
    // contents on disk before the rename, so a crash cannot leave the real name on a file whose
    // data never reached the disk.
    if (done < bytes.size()) error = "cannot write " + temporary + ": " + errnoText();
    else if (::fchmod(fd, 0644) != 0 || ::fsync(fd) != 0) error = "cannot sync " + temporary + ": " + errnoText();
    if (::close(fd) != 0 && error.empty()) error = "cannot write " + temporary + ": " + errnoText();
    if (error.empty() && ::rename(temporary.c_str(), pathIn(folder, file).c_str()) != 0)
        error = "cannot rename " + temporary + " to " + std::string(file) + ": " + errnoText();
    if (!error.empty()) {
        ::unlink(temporary.c_str());
        return error;
    }
    return syncFolder(folder);
}

std::string renameDurably(const std::string& folder, std::string_view from, std::string_view to) {
    if (::rename(pathIn(folder, from).c_str(), pathIn(folder, to).c_str()) != 0)
        return "cannot rename " + std::string(from) + " to " + std::string(to) + ": " + errnoText();
    return syncFolder(folder);
}

std::string readPair(const std::string& folder, std::string_view indexFile, std::string_view dataFile,
                     Library& library) {
    library = {};
    std::string index, data;
    bool indexFound = false, dataFound = false;
    // The lookup reads the first MaxIndexBytes; one byte more tells a longer index.
    if (!readWhole(pathIn(folder, indexFile), index, indexFound, MaxIndexBytes))
        return std::string(indexFile) + ": " + errnoText();
    // The most data any readable index can address: MaxDevicePoints points for each record that
    // fits in MaxIndexBytes.
    const size_t maxData = size_t(MaxDevicePoints) * DevicePointSize * (MaxIndexBytes / IndexRecordSize);
    if (!readWhole(pathIn(folder, dataFile), data, dataFound, maxData))
        return std::string(dataFile) + ": " + errnoText();
    // Neither file present is a library not yet created, loaded as empty without error; one file
    // without the other is reported.
    if (!indexFound && !dataFound) return "";
    if (!indexFound) return std::string(indexFile) + " is missing beside " + std::string(dataFile);
    if (!dataFound) return std::string(dataFile) + " is missing beside " + std::string(indexFile);
    if (index.size() > MaxIndexBytes)
        return std::string(indexFile) + " is larger than the program reads (" + std::to_string(MaxIndexBytes) +
               " bytes)";
    return parseLibrary(index, data, library);
}

// Compares names and points only: the interpolated flag lives in the index, so a device whose
// block keeps its place counts as shared even if the flag changed.
bool samePoints(const LibraryDevice& a, const LibraryDevice& b) { return a.name == b.name && a.points == b.points; }

// Puts the staged pair in place. The current library may be unreadable here only if someone
// else damaged it; the shared index is then empty, which fits any data file.
std::string installPending(const std::string& folder) {
    // Pending data present means its rename has not happened yet; once it has, only the index
    // rename below remains, so a later run repeating installPending after a crash at any step
    // resumes where this one stopped.
    if (exists(pathIn(folder, PendingDataFile))) {
        Library current, pending;
        const bool currentReadable = readPair(folder, DeviceIndexFile, DeviceDataFile, current).empty();
        if (!currentReadable) current = {};
        const std::string pendingError = readPair(folder, PendingIndexFile, PendingDataFile, pending);
        if (!pendingError.empty()) return "the staged change is damaged: " + pendingError;
        // Devices whose blocks keep their place: in both pairs, in the same order, same points.
        Library shared;
        for (size_t k = 0; k < current.devices.size() && k < pending.devices.size(); ++k) {
            if (!samePoints(current.devices[k], pending.devices[k])) break;
            shared.devices.push_back(current.devices[k]);
        }
        const bool indexExists = exists(pathIn(folder, DeviceIndexFile));
        // Before the new data replaces the old, the live index is cut to the shared devices, whose
        // blocks lie at the same offsets in both data files, so a lookup between the two renames
        // meets an index that fits either data file. With current A, B, C and pending A, D, shared
        // is A; an index still listing B over the new data would read D's bytes as B. The rewrite
        // is skipped when nothing would be cut, as on a rerun after it already happened.
        if (!currentReadable || !indexExists || shared.devices.size() < current.devices.size()) {
            const std::string error = writeDurably(folder, DeviceIndexFile, encodeIndex(shared));
            if (!error.empty()) return error;
        }
        reached(SaveStep::SharedIndexInstalled);
        const std::string error = renameDurably(folder, PendingDataFile, DeviceDataFile);
        if (!error.empty()) return error;
        reached(SaveStep::DataInstalled);
    }
    // Renaming the pending index last completes the change; without pending data this is all a
    // resumed install has left.
    const std::string error = renameDurably(folder, PendingIndexFile, DeviceIndexFile);
    if (!error.empty()) return error;
    reached(SaveStep::IndexInstalled);
    return "";
}

void putRecord(std::string& index, std::string_view name, size_t count, bool interpolated) {
    std::string nameField(IndexFieldSize, '\0');
    name.copy(nameField.data(), std::min(name.size(), MaxNameLength));
    // Both formats print 12 characters for a count of up to four digits: a right-aligned count,
    // then a blank, the word and a line feed, or a count right-aligned in 11 columns and a line
    // feed. The extra byte holds snprintf's NUL, and only IndexFieldSize bytes are appended.
    char countField[IndexFieldSize + 1];
    if (interpolated)
        std::snprintf(countField, sizeof countField, "%4zu %.*s\n", count, int(InterpolatedWord.size()),
                      InterpolatedWord.data());
    else
        std::snprintf(countField, sizeof countField, "%11zu\n", count);
    index += nameField;
    index.append(countField, IndexFieldSize);
}

}  // namespace

// ---- Names ----

std::string deviceNameProblem(std::string_view name) {
    std::string rule = "a device name is one of the entry screen's prefixes";
    for (size_t k = 0; k < std::size(DevicePrefixes); ++k)
        rule += std::string(k == 0 ? " " : k + 1 == std::size(DevicePrefixes) ? " or " : ", ") + DevicePrefixes[k];
    rule += " followed by the number typed there: 1 to " + std::to_string(DeviceNumberDigits) +
            " digits without leading zeros (for example ZPT7777)";
    for (const char* prefix : DevicePrefixes) {
        const std::string_view p = prefix;
        if (name.substr(0, p.size()) != p) continue;
        const std::string_view digits = name.substr(p.size());
        bool allDigits = !digits.empty() && digits.size() <= size_t(DeviceNumberDigits);
        for (char c : digits) allDigits = allDigits && c >= '0' && c <= '9';
        // A typed 0.4 rounds to 0, so "0" alone can be built; "07" never can.
        if (allDigits && (digits[0] != '0' || digits.size() == 1) && name.size() <= MaxNameLength) return "";
    }
    return rule;
}

// ---- Bytes ----

std::string parseLibrary(std::string_view rawIndex, std::string_view data, Library& library) {
    library = {};
    const std::string index = translateTextMode(rawIndex);
    size_t dataAt = 0;
    // Records are taken at fixed steps of IndexRecordSize until the end marker; an index cut short
    // anywhere, even inside a record, is reported as lacking its end marker.
    for (size_t at = 0;; at += IndexRecordSize) {
        const std::string record = "record " + std::to_string(at / IndexRecordSize + 1);
        if (at + IndexRecordSize > index.size())
            return std::string(DeviceIndexFile) + " ends without its end marker (" + std::string(IndexEndMarker) + ")";
        const std::string_view nameField = std::string_view(index).substr(at, IndexFieldSize);
        const std::string_view countField = std::string_view(index).substr(at + IndexFieldSize, IndexFieldSize);
        const std::optional<std::string_view> held = nameInField(nameField);
        if (!held) return std::string(DeviceIndexFile) + ": " + record + ": a name without its NUL";
        const std::string name(*held);
        if (name == IndexEndMarker) break;
        if (name.empty()) return std::string(DeviceIndexFile) + ": " + record + ": an empty name";
        for (const LibraryDevice& d : library.devices)
            if (d.name == name) return std::string(DeviceIndexFile) + ": " + name + " is listed twice";
        const int count = readCountField(countField);
        if (count < 1 || count > MaxDevicePoints)
            return std::string(DeviceIndexFile) + ": " + name + ": a count of " + std::to_string(count) +
                   " (a device has 1 to " + std::to_string(MaxDevicePoints) + " points)";
        LibraryDevice device;
        device.name = name;
        const size_t digitsEnd = countField.find_first_of("0123456789");
        const size_t afterDigits = countField.find_first_not_of("0123456789", digitsEnd);
        const std::string_view rest = afterDigits == std::string_view::npos ? "" : countField.substr(afterDigits);
        // The flag comes from the text after the count's digits: a count of 3 in four columns
        // followed by the word leaves a blank, the word and a line feed, whose first seven
        // characters match; a count right-aligned in 11 columns leaves only the line feed and
        // gives false.
        device.interpolated = rest.substr(0, 1 + InterpolatedWord.size()) == " " + std::string(InterpolatedWord);
        DevicePoint points[MaxDevicePoints];
        // Each block starts where the previous one ended, so dataAt is the sum of the earlier
        // counts times DevicePointSize; an offset past the end of the data becomes an empty block
        // for decodeDevicePoints.
        const std::string_view block = dataAt <= data.size() ? data.substr(dataAt) : std::string_view();
        switch (decodeDevicePoints(block, count, points)) {
            case DeviceCheck::Good:
                break;
            case DeviceCheck::ShortData:
                return std::string(DeviceDataFile) + " ends inside the points of " + name + " (" +
                       std::to_string(data.size()) + " bytes)";
            default:
                return std::string(DeviceDataFile) + ": " + name +
                       " has a value that is not a finite number, or a frequency not above 0";
        }
        device.points.assign(points, points + count);
        dataAt += size_t(count) * DevicePointSize;
        library.devices.push_back(device);
    }
    library.unusedDataBytes = data.size() - std::min(data.size(), dataAt);
    return "";
}

std::string encodeIndex(const Library& library) {
    std::string index;
    for (const LibraryDevice& device : library.devices)
        putRecord(index, device.name, device.points.size(), device.interpolated);
    putRecord(index, IndexEndMarker, 0, false);
    return index;
}

std::string encodeData(const Library& library) {
    std::string data;
    // Five floats per point in DevicePoint's field order, devices in library order: the layout
    // parseLibrary walks with dataAt.
    for (const LibraryDevice& device : library.devices)
        for (const DevicePoint& p : device.points)
            for (double v : {p.frequency, p.inputResistance, p.inputReactance, p.outputResistance, p.outputReactance})
                appendLittleEndianFloat(data, float(v));
    return data;
}

std::string parseDeviceSource(std::string_view text, Library& library) {
    library = {};
    std::istringstream in{std::string(text)};
    std::string line;
    std::vector<int> deviceLines;
    auto at = [](int number, const std::string& what) { return "line " + std::to_string(number) + ": " + what; };
    for (int number = 1; std::getline(in, line); ++number) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string first;
        if (!(words >> first)) continue;
        if (first == "device") {
            LibraryDevice device;
            if (!(words >> device.name)) return at(number, "device without a name");
            const std::string problem = deviceNameProblem(device.name);
            if (!problem.empty()) return at(number, device.name + ": " + problem);
            for (const LibraryDevice& d : library.devices)
                if (d.name == device.name) return at(number, "device " + device.name + " listed twice");
            library.devices.push_back(device);
            deviceLines.push_back(number);
            continue;
        }
        if (library.devices.empty()) return at(number, "a point before the first device");
        std::istringstream numbers(line);
        std::vector<double> point;
        double value;
        while (numbers >> value) {
            // Values are rounded to float as the data file stores them, so a number beyond float's
            // range, such as 1e39, is refused, and the value kept is what a reload gives back.
            if (!std::isfinite(float(value))) return at(number, "value out of range");
            point.push_back(float(value));
        }
        // A word that is not a number stops extraction before the end of the line, so eof fails:
        // this catches 100 50 0 50 x as well as four or six numbers.
        if (!numbers.eof() || point.size() != 5) return at(number, "expected: freq Rin Xin Rout Xout");
        if (!(point[0] > 0.0)) return at(number, "frequency must be above 0");
        library.devices.back().points.push_back({point[0], point[1], point[2], point[3], point[4]});
    }
    // Point counts are checked only once the whole text is read, because a device's points
    // continue until the next device line; each count is reported at its device's own line.
    for (size_t k = 0; k < library.devices.size(); ++k) {
        const size_t count = library.devices[k].points.size();
        if (count < 1 || count > size_t(MaxDevicePoints))
            return at(deviceLines[k], library.devices[k].name + " needs 1 to " + std::to_string(MaxDevicePoints) +
                                          " points");
    }
    return "";
}

// ---- Files in a folder ----

std::string lockFolder(const std::string& folder, FolderLock& lock) {
    // A lookup holds its shared lock for a few milliseconds, another run for as long as its change.
    constexpr std::chrono::milliseconds Patience{2000};
    std::string error;
    switch (lock.take(folder, FolderLockKind::Exclusive, Patience, error)) {
        case FolderLockState::Held:
        case FolderLockState::NoLocks:  // a file system without locks: work unlocked rather than not at all
            return "";
        case FolderLockState::Busy:
            return "the library in " + folder + " is in use (another run is changing it, or zmatch is reading it); "
                   "try again";
        case FolderLockState::Failed:
            break;
    }
    return error;
}

std::string recoverLibrary(const std::string& folder, std::string& done) {
    done.clear();
    // Temporary files of a run that died while writing them: never renamed, so never used.
    if (DIR* dir = ::opendir(folder.c_str())) {
        std::vector<std::string> stale;
        while (const dirent* entry = ::readdir(dir))
            if (std::string_view(entry->d_name).starts_with(TemporaryPrefix)) stale.push_back(entry->d_name);
        ::closedir(dir);
        for (const std::string& name : stale) ::unlink(pathIn(folder, name).c_str());
    }
    // The pending index is written only after the pending data is complete, so its presence means
    // the change was committed and is finished, whether or not the pending data was already
    // renamed.
    if (exists(pathIn(folder, PendingIndexFile))) {
        const std::string error = installPending(folder);
        if (!error.empty()) return error;
        done = "finished a change that an earlier run left unfinished";
        return "";
    }
    if (exists(pathIn(folder, PendingDataFile))) {
        // Staged data without its index: the change never reached its commit point.
        if (::unlink(pathIn(folder, PendingDataFile).c_str()) != 0)
            return std::string(PendingDataFile) + ": " + errnoText();
        const std::string error = syncFolder(folder);
        if (!error.empty()) return error;
        done = "dropped a change that an earlier run did not finish writing; the library is as it was";
    }
    return "";
}

std::string loadLibrary(const std::string& folder, Library& library) {
    return readPair(folder, DeviceIndexFile, DeviceDataFile, library);
}

std::string saveLibrary(const std::string& folder, const Library& updated) {
    constexpr const char* Unchanged = "; the library is unchanged";
    const std::string index = encodeIndex(updated);
    if (index.size() > MaxIndexBytes)
        return "the index would be larger than the program reads (" + std::to_string(MaxIndexBytes) + " bytes)" +
               Unchanged;
    // Data first, index second: until the pending index exists, recoverLibrary treats staged data
    // as unfinished and deletes it, leaving the library as it was.
    std::string error = writeDurably(folder, PendingDataFile, encodeData(updated));
    if (!error.empty()) return error + Unchanged;
    reached(SaveStep::PendingDataWritten);
    error = writeDurably(folder, PendingIndexFile, index);
    if (!error.empty()) {
        ::unlink(pathIn(folder, PendingDataFile).c_str());
        return error + Unchanged;
    }
    reached(SaveStep::PendingIndexWritten);
    // Past the commit point a failure is not rolled back: the staged pair stays, and
    // recoverLibrary installs it on the next run.
    error = installPending(folder);
    if (!error.empty()) return error + "; the change is staged beside the library and the next run finishes it";
    return "";
}

void setSaveFaultHook(std::function<void(SaveStep)> hook) { saveFaultHook = std::move(hook); }
