// Where the program looks for its files beyond the current directory, and where it keeps the
// user's own: the folder the program was started from, the installed data folder beside it, and
// the XDG folders of the user.
#pragma once

#include <string>

// The folder holding the running executable ("" when it cannot be told).
std::string executableFolder();

// The installed shared data (fonts, sample device library): share/zmatch beside the bin folder
// that holds the executable, so an installed or unpacked tree finds its own.
std::string installedDataFolder();

// $XDG_DATA_HOME/zmatch, or ~/.local/share/zmatch: the user's device library.
std::string userDataFolder();

// $XDG_STATE_HOME/zmatch, or ~/.local/state/zmatch: the autosaved design.
std::string userStateFolder();
