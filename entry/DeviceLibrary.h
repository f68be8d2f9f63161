// The device library: measured input and output impedances of named RF devices, read from
// the index "devfile.asc" and the points "datafile.bin". Both come from the first folder that
// holds either of them: the current directory, the user's data folder ($XDG_DATA_HOME/zmatch
// or ~/.local/share/zmatch), the installed data folder (deviceLibraryFolders()).
#pragma once

enum LookUpResult : int {
    DeviceLoaded = 0,
    DeviceNotFound = 1,  // not in the index; the message has been shown and acknowledged
    DeviceDamaged = 2,   // in the index, but its points cannot be used; likewise shown
    LibraryBusy = 3,     // the library tool was changing the library for the whole wait; likewise shown
};

// Looks the device up and, when found, replaces the frequencies and the load (node 0, in ohms)
// with its points: input impedances for a choice of "I" or "i", output impedances otherwise.
// Missing library files end the program with status 1 after a console message naming the
// folders searched.
// The index and the points are read under a shared lock on the library's folder (the library
// tool changes the pair under an exclusive one), so both come from the same state of the library.
int lookUpDevice(const char* name, char choice);

// Blanks the entry screen's prompt area: (2, 43)-(494, 89) in colour 0.
void blankEntryPrompt();
