// The program in the browser: the design kept in the browser's storage, mounted at the folder
// where the desktop keeps its autosave, and reopened there as `zmatch --resume` would.
#include <emscripten.h>
#include <sys/stat.h>

#include "app/CommandLine.h"
#include "app/DesignSession.h"
#include "platform/Paths.h"
#include "platform/Program.h"

// Mounts the browser's storage at `folder` and waits until what it kept is there.
EM_ASYNC_JS(void, pageMountStorage, (const char* folder, const char* design), {
    await Module.zmatchPage.mountStorage(UTF8ToString(folder), UTF8ToString(design));
});

EM_JS(void, pageProgramEnded, (int status), { Module.zmatchPage.programEnded(status); });

int main() {
    // Emscripten's C library starts with a umask of 0777, which would leave every file saved
    // unreadable at the next start; the usual one of a desktop session instead.
    umask(022);
    pageMountStorage(userStateFolder().c_str(), autosavePath().c_str());
    const char* const arguments[] = {ProgramName, "--resume"};
    const int status = runCommandLine(2, arguments);
    pageProgramEnded(status);
    return status;
}
