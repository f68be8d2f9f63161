// The program in the browser: the design kept in the browser's storage, mounted at the folder
// where the desktop keeps its autosave, and reopened there as `zmatch --resume` would.
#include <emscripten.h>
#include <sys/stat.h>

#include <optional>
#include <string>

#include "app/CommandLine.h"
#include "app/DesignSession.h"
#include "design/DesignFile.h"
#include "design/DesignFormat.h"
#include "fonttable/FontTable.h"
#include "platform/Backend.h"
#include "platform/Paths.h"
#include "platform/Program.h"

namespace {
// Where Open design puts a chosen file to be checked, outside the kept folder.
constexpr const char* OpenedDesignPath = "/tmp/opened.zmatch";
}  // namespace

// Mounts the browser's storage at `folder` once this tab holds the design, and waits until
// what it kept is there. `opened` is where the page puts a chosen file for zmatchCheckOpened.
EM_ASYNC_JS(void, pageMountStorage, (const char* folder, const char* design, const char* opened, double largest), {
    await Module.zmatchPage.mountStorage(UTF8ToString(folder), UTF8ToString(design), UTF8ToString(opened), largest);
});

EM_JS(void, pageProgramEnded, (int status), { Module.zmatchPage.programEnded(status); });

// ---- What the page calls at a poll (platform/WebBackend.cpp) -------------------------------

// Reads the file that Open design put at OpenedDesignPath as a start would: "" for a design,
// or why it would be refused ("line 1: not a zmatch design ..."). It runs inside a poll, so
// nothing in it may wait for the browser (an fsync to the kept folder would, and a paint).
extern "C" EMSCRIPTEN_KEEPALIVE const char* zmatchCheckOpened() {
    static std::string answer;
    const std::optional<std::string> text = readPlainFile(OpenedDesignPath);
    const DesignReading reading = text ? readDesign(*text) : DesignReading{};
    answer = !text          ? "too large to be a design, or unreadable"
             : reading.ok   ? ""
                            : "line " + std::to_string(reading.line) + ": " + reading.problem;
    return answer.c_str();
}

int main() {
    // Emscripten's C library starts with a umask of 0777, which would leave every file saved
    // unreadable at the next start; the usual one of a desktop session instead.
    umask(022);
    // The page's canvas, and the glyphs rendered into the program at build time.
    useWindowBackend(makeWebBackend);
    useGlyphSource(tableGlyphSource());
    pageMountStorage(userStateFolder().c_str(), autosavePath().c_str(), OpenedDesignPath, double(MaxDesignBytes));
    const char* const arguments[] = {ProgramName, "--resume"};
    const int status = runCommandLine(2, arguments);
    pageProgramEnded(status);
    return status;
}
