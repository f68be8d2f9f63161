#include "platform/Paths.h"

#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace {

// An XDG base folder: the variable when it holds an absolute path, else the default below HOME.
std::string xdgFolder(const char* variable, const char* fallbackBelowHome) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/') return std::string(value) + "/zmatch";
    const char* home = std::getenv("HOME");
    if (!home || !*home) return {};
    return std::string(home) + "/" + fallbackBelowHome + "/zmatch";
}

}  // namespace

std::string executableFolder() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    path[n] = '\0';
    std::string s(path);
    const size_t slash = s.rfind('/');
    return slash == std::string::npos ? std::string{} : s.substr(0, slash);
}

std::string installedDataFolder() {
    const std::string bin = executableFolder();
    if (bin.empty()) return {};
    return bin + "/../share/zmatch";
}

std::string userDataFolder() { return xdgFolder("XDG_DATA_HOME", ".local/share"); }

std::string userStateFolder() { return xdgFolder("XDG_STATE_HOME", ".local/state"); }
