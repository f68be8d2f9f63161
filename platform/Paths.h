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

// The current directory as an absolute path ("." when it cannot be told).
std::string currentFolder();

// Where the font files are looked for, nearest first: the current directory, beside the
// program, the installed data folder. Folders that cannot be told are left out, and so is a
// folder met twice.
std::vector<std::string> fontFolders();

// Where the device library is looked for, nearest first: the current directory, the user's
// data folder, the installed data folder; the same rules.
std::vector<std::string> deviceLibraryFolders();
