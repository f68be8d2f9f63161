// Writing a file so that a crash never leaves it half written: the pieces that a design's save
// (design/DesignFile.cpp), zmatch-export's outputs and zmatch-synth's candidate folders share.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace fileio {

// The folder part of a path: "." for a bare name, "/" for a file in the root.
std::string folderOf(const std::string& path);

// "PATH: WHAT: the system's reason (errno)".
std::string failure(const std::string& path, const char* what);

// Writes all of `text`, going on after an interrupted or partial write.
bool writeAll(int fd, std::string_view text);

// A rename is only durable once the folder itself is on the disk.
void syncFolder(const std::string& folder);

// The file that `path` names once its symbolic links are followed; the path itself when it is
// no link (or a chain too long or too deep to follow, which a save then replaces).
std::string followLinks(std::string path);

// The mode a replacement takes: the replaced file's, or a new file's under the umask.
mode_t modeForNewFile(const std::string& path);

}  // namespace fileio
