// Where the program looks for its files beyond the current directory, and where it keeps the
// user's own: the folder the program was started from, the installed data folder beside it, and
// the XDG folders of the user.
#pragma once

#include <string>
#include <vector>

// The folder holding the running executable ("" when it cannot be told).
std::string executableFolder();

// Makes executableFolder() answer `folder`, so that tests can lay out a program's folders of
// their own; "" brings the real one back.
void overrideExecutableFolder(const std::string& folder);

// The installed shared data (fonts, sample device library): share/zmatch beside the bin folder
// that holds the executable, so an installed or unpacked tree finds its own.
std::string installedDataFolder();

// $XDG_DATA_HOME/zmatch, or ~/.local/share/zmatch: the user's device library.
std::string userDataFolder();

// $XDG_STATE_HOME/zmatch, or ~/.local/state/zmatch: the autosaved design.
std::string userStateFolder();

// The autosave: $XDG_STATE_HOME/zmatch/autosave.zmatch (or below ~/.local/state); "" when
// neither variable gives a folder. A run without arguments keeps the previous run's autosave
// once, beside it, as autosave.previous.zmatch, at its own first save.
// Each design is held by one run: a run without arguments whose autosave another run holds
// keeps its design in the next free slot, autosave-2.zmatch (autosave-2.previous.zmatch)
// and so on, and --resume opens the newest autosave that no run holds.
constexpr int AutosaveSlots = 9;
std::string autosavePath(int slot = 1);
std::string previousAutosavePath(int slot = 1);

// The slots whose autosave exists, the newest first (by the time it was last written): the order
// in which --resume looks at them.
std::vector<int> autosavesNewestFirst();

// The autosave that the tools' --resume reads: the one `zmatch --resume` would open, the newest
// that no run holds (else the newest, which is read all the same); autosave.zmatch when there is
// none, and "" when there is no folder for them.
std::string autosaveToRead();

// The current directory as an absolute path ("." when it cannot be told).
std::string currentFolder();

// Where the font files are looked for, nearest first: the current directory, beside the
// program, the installed data folder. Folders that cannot be told are left out, and so is a
// folder met twice.
std::vector<std::string> fontFolders();

// Where the device library is looked for, nearest first: the current directory, the user's
// data folder, the installed data folder; the same rules.
std::vector<std::string> deviceLibraryFolders();
