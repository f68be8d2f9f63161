#include "entry/DeviceLibrary.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "entry/TitlePanel.h"
#include "model/Circuit.h"
#include "model/DeviceData.h"
#include "platform/Console.h"
#include "platform/DiskError.h"
#include "platform/FolderLock.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/Paths.h"
#include "platform/Program.h"
#include "ui/Pointer.h"
#include "ui/ScreenWords.h"
#include "ui/Theme.h"

namespace {
constexpr int MessageColour = White;
constexpr int HintColour = Yellow;
constexpr int EraseColour = Black;
// A change by the library tool takes a moment (its files are written and synced beside the
// library, then renamed into place); the lookup waits this long for one to end.
constexpr std::chrono::milliseconds ChangeWait{3000};

// Where the library was looked for: the folders searched, nearest first, and the one that
// holds it (an index into `searched`; -1 when no folder holds either file).
struct LibraryPlace {
    std::vector<std::string> searched;
    int chosen = -1;
    std::string folder() const { return searched[size_t(chosen)]; }
    std::string file(const char* name) const { return folder() + "/" + name; }
};

bool holds(const std::string& folder, const char* name) {
    std::error_code error;
    return std::filesystem::exists(folder + "/" + name, error);
}

// The first folder that holds either file is the library, and both files are read from it:
// the points are never read through another library's index, and a library missing one of its
// files is reported rather than passed over for one further away.
LibraryPlace findLibrary() {
    LibraryPlace place{deviceLibraryFolders()};
    for (size_t k = 0; k < place.searched.size() && place.chosen < 0; ++k) {
        const std::string& folder = place.searched[k];
        if (holds(folder, DeviceIndexFile) || holds(folder, DeviceDataFile)) place.chosen = int(k);
    }
    return place;
}

// The message's own lines, then the folders searched up to the one where the search stopped.
[[noreturn]] void fail(std::initializer_list<const char*> lines, const LibraryPlace& place) {
    restoreStartupMode();
    for (const char* line : lines) consoleWrite(line);
    consoleWrite("\nLooked in:");
    const size_t last = place.chosen < 0 ? place.searched.size() : size_t(place.chosen) + 1;
    for (size_t k = 0; k < last; ++k) consoleWrite(("\n  " + place.searched[k]).c_str());
    // The program ends on an error: a caller must not take it for success (the design is
    // saved on the way out as on every other end).
    endProgram(1);
}

std::string readIndex(FILE* file) {
    std::string raw;
    char chunk[4096];
    size_t got;
    while (raw.size() < MaxIndexBytes && (got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        raw.append(chunk, got);
    return translateTextMode(raw);
}

// The largest block a device can have, from its offset: fewer bytes when the file ends early
// or the offset is off the file. The points are checked against the count afterwards.
std::string readBlock(FILE* file, int64_t offset) {
    std::string block(size_t(MaxDevicePoints) * DevicePointSize, '\0');
    if (offset < 0 || std::fseek(file, long(offset), SEEK_SET) != 0) return {};
    block.resize(std::fread(block.data(), 1, block.size(), file));
    return block;
}

// Two lines in the prompt area, then a click or a key to go on.
void showAndWait(const std::string& message) {
    // After the drive-not-ready prompt the window is closed: open it, or nobody could answer.
    if (!inGraphicsMode()) setGraphicsMode();
    blankEntryPrompt();
    setColour(MessageColour);
    drawTextAt(16, 55, message.c_str());
    setColour(HintColour);
    drawTextAt(16, 70, "(Click mouse or press any key to CONTINUE.)");
    askInWords(message + " (Click mouse or press any key to CONTINUE.)");
    if (pointerPresent) {
        while (readPointer().buttons == 0 && !keyWaiting()) {
            // a button or a key
        }
        waitForRelease();
    } else {
        while (!keyWaiting()) {
            // a key
        }
    }
    if (keyWaiting()) readFullKey();  // an extended key's second code goes too
}

void loadPoints(const DevicePoint (&points)[MaxDevicePoints], int count, char choice) {
    const bool input = std::toupper(static_cast<unsigned char>(choice)) == 'I';
    createLoad(count);
    for (int i = 0; i < count; ++i) {
        circuit.frequencies[i] = points[i].frequency;
        circuit.nodes[0][i].resistance = input ? points[i].inputResistance : points[i].outputResistance;
        circuit.nodes[0][i].reactance = input ? points[i].inputReactance : points[i].outputReactance;
    }
}
}  // namespace

void blankEntryPrompt() {
    setColour(EraseColour);
    drawRectangle(true, 2, 43, 494, 89);
}

int lookUpDevice(const char* name, char choice) {
    const std::string sought = name ? name : "";
    const LibraryPlace place = findLibrary();
    // Held from the index's read to the points' read. A folder that cannot be locked (one that
    // cannot be opened, a file system without locks) is read unlocked rather than not at all.
    FolderLock lock;
    std::string lockError;
    if (place.chosen >= 0 &&
        lock.take(place.folder(), FolderLockKind::Shared, ChangeWait, lockError) == FolderLockState::Busy) {
        showAndWait("The device library is being changed. Please enter manually or try again.");
        return LibraryBusy;
    }
    FILE* index = place.chosen < 0 ? nullptr : std::fopen(place.file(DeviceIndexFile).c_str(), "r");
    if (!index) fail({"\n\nCan't open file devfile.asc"}, place);
    const IndexEntry entry = findDevice(readIndex(index), sought);
    std::fclose(index);  // read whole: nothing more comes from it
    if (!entry.found) {
        lock.release();  // the tool need not wait while the user reads the message
        showAndWait("There is no impedance data for " + sought + ". Please enter manually or try again.");
        return DeviceNotFound;
    }

    installCriticalErrorHandler(diskErrorHandler);
    diskErrorSeen = false;
    const std::string dataPath = place.file(DeviceDataFile);
    FILE* data = openDataFile(dataPath.c_str(), "rb");
    // The user was asked for the diskette and pressed a key: one more try. If that fails too,
    // the plain message below ends the program rather than reading from no file.
    if (!data && diskErrorSeen) data = openDataFile(dataPath.c_str(), "rb");
    if (!data) {
        fail({"\n\nCan't open file ZPT_FILE.BIN",
              "\nMake sure the EXE file is in the same directory as ZPT_FILE.BIN",
              "\nSwitch directories and restart program."},
             place);
    }

    DevicePoint points[MaxDevicePoints];
    const std::string block = readBlock(data, entry.dataOffset);
    std::fclose(data);
    lock.release();
    const DeviceCheck check = decodeDevicePoints(block, entry.count, points);
    if (check != DeviceCheck::Good) {
        showAndWait("Damaged library data for " + sought + ". Please enter manually or try again.");
        return DeviceDamaged;
    }
    loadPoints(points, entry.count, choice);
    return DeviceLoaded;
}
