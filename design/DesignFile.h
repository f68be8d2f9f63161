// Design files on disk: reading one, saving one so that a crash at any instant leaves either
// the previous file or the new one whole, and moving an unreadable one aside.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "design/Design.h"

// The steps of a save at which a crash may stop it: after the first three a temporary file is
// left beside the design; after the last the new design is in place but the save has not ended.
enum class SaveStep { TempWritten, TempSynced, BeforeRename, Replaced };
// Tests stop a save at a step as a crash would there: answer true to stop. nullptr: never.
extern bool (*designSaveFault)(SaveStep step);

// Writes the text to a temporary file beside `path`, flushes it to the disk, and renames it
// over `path`. On failure `problem` says what went wrong and the file at `path` is as it was.
// A `path` that is a symbolic link is written through: the file it points to is replaced,
// beside itself, and the link stays. `beforeReplacing`, when given, runs once the new text is
// on the disk, just before it replaces the file.
bool saveDesignText(const std::string& path, std::string_view text, std::string& problem,
                    const std::function<void()>& beforeReplacing = nullptr);

// Keeps the file that `path` names (through its links), whatever it holds, as `previous`: a
// second name of the same file, or a copy where the file system has no hard links. What
// `previous` held goes. Answers true, with nothing done, when there is no plain file to keep;
// on failure `problem` says why.
bool keepPreviousVersion(const std::string& path, const std::string& previous, std::string& problem);

// Removes the temporary files that saves of `path` interrupted by a kill or a power cut left
// beside it (PATH.saving-XXXXXX, beside the file a link points to). A temporary whose save is
// still under way (in this program or another: saves hold a lock on their temporary until it is
// renamed) stays.
void removeSaveLeftovers(const std::string& path);

// The bytes of a plain file of at most MaxDesignBytes, or nothing (missing, not a plain file,
// unreadable, too long).
std::optional<std::string> readPlainFile(const std::string& path);

struct DesignFileReading {
    enum class Status { Loaded, Missing, Refused };
    Status status = Status::Missing;
    Design design;
    std::string message;  // for Refused: "PATH:LINE: problem" or "PATH: problem"
    std::string text;     // for Loaded: the file's bytes as read
};
DesignFileReading readDesignFile(const std::string& path);

// Renames an unreadable design to PATH.bad-YYYYMMDD-HHMMSS (with -2, -3... when taken). Answers
// the new name, or "" with `problem` set.
std::string moveDesignAside(const std::string& path, std::string& problem);

// Renames a design that another program changed since this one last read or wrote it to
// PATH.changed-YYYYMMDD-HHMMSS (beside the file a link points to), so that the next save does not
// replace that version. Answers the new name, or "" with `problem` set.
std::string moveChangedDesignAside(const std::string& path, std::string& problem);

// The file that `path` names once its symbolic links are followed: the file that saves replace.
std::string designFileTarget(const std::string& path);
