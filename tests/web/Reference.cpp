// The desktop build's screens for the browser test: runs the whole program (a new design, as
// the page starts it: `zmatch --resume` on an empty state folder) under the scripted backend on
// the steps of a session file and writes the screen at each snapshot as NAME.rgb (640x480,
// three bytes a pixel, the program's palette), which the browser's canvas must match byte for
// byte. "reload" starts the program again on the design it kept, as reloading the page does;
// the last job printed is written as listing.txt.
//   web_reference SESSION OUTDIR   (from the run folder, where the fonts and devices lie)
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "desktop/Desktop.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/Palette.h"
#include "platform/ScriptedBackend.h"

namespace {

// The keys a session presses by name, as the PC delivered them: a plain code, or 0 and the
// extended key's scan code.
const std::map<std::string, std::vector<int>> PressedKeys = {
    {"Enter", {KeyEnter}}, {"Escape", {KeyEscape}}, {"Backspace", {KeyBackspace}}, {"PageDown", {0, ScanPgDn}}};
constexpr size_t ScreenPixels = size_t(ScreenWidth) * ScreenHeight;

struct Snapshot {
    size_t beforeStep;  // taken as this step of its run is handed out, or at the run's end
    std::string name;
};

struct Run {
    Script script;
    std::vector<Snapshot> snapshots;
};

bool writeScreen(const std::string& path, const uint8_t* screen) {
    std::vector<char> rgb(ScreenPixels * 3);
    for (size_t i = 0; i < ScreenPixels; ++i)
        for (int c = 0; c < 3; ++c) rgb[3 * i + size_t(c)] = char(vgaPalette[screen[i] & 15][c]);
    std::ofstream out(path, std::ios::binary);
    out.write(rgb.data(), std::streamsize(rgb.size()));
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    useDesktop();
    if (argc != 3) {
        std::cerr << "usage: web_reference SESSION OUTDIR\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "web_reference: " << argv[1] << ": cannot be read\n";
        return 1;
    }
    const std::string outdir = argv[2];

    std::vector<Run> runs(1);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::istringstream words(line);
        std::string verb, operand;
        words >> verb >> operand;
        Run& run = runs.back();
        if (verb.empty() || verb[0] == '#') continue;
        if (verb == "type" && !operand.empty()) run.script.keys(operand);
        else if (verb == "press" && PressedKeys.count(operand))
            for (int code : PressedKeys.at(operand)) run.script.key(code);
        else if (verb == "snapshot" && !operand.empty()) run.snapshots.push_back({run.script.steps().size(), operand});
        else if (verb == "reload" && operand.empty()) runs.emplace_back();
        else {
            std::cerr << "web_reference: " << argv[1] << ":" << number << ": not a step\n";
            return 2;
        }
    }

    bool written = true;
    std::string listing;
    for (const Run& run : runs) {
        // A snapshot before a step is taken as the step is handed out; those after the last step
        // from the screen as the program left it, polling in vain until it gives up.
        size_t handedOut = 0, next = 0;
        ScriptedOptions options;
        options.onStep = [&](const ScriptStep&) {
            for (; next < run.snapshots.size() && run.snapshots[next].beforeStep <= handedOut; ++next)
                written = writeScreen(outdir + "/" + run.snapshots[next].name + ".rgb", framebuffer()) && written;
            ++handedOut;
        };
        options.idlePollLimit = 200;
        std::vector<uint8_t> last(ScreenPixels);
        options.moreSteps = [&](Script&) { std::copy(framebuffer(), framebuffer() + ScreenPixels, last.begin()); };
        auto backend = std::make_unique<ScriptedBackend>(run.script, options);
        ScriptedBackend& scripted = *backend;
        installBackend(std::move(backend));
        try {
            const char* const arguments[] = {"zmatch", "--resume"};
            runCommandLine(2, arguments);
            std::cerr << "web_reference: the program ended before the session did\n";
            return 1;
        } catch (const ScriptExhausted&) {
            // The run is over: the program waits for more.
        }
        for (; next < run.snapshots.size(); ++next)
            written = writeScreen(outdir + "/" + run.snapshots[next].name + ".rgb", last.data()) && written;
        if (!scripted.jobs.empty()) listing = scripted.jobs.back();
    }
    if (!listing.empty()) {
        std::ofstream out(outdir + "/listing.txt", std::ios::binary);
        written = bool(out << listing) && written;
    }
    if (!written) {
        std::cerr << "web_reference: " << outdir << ": not every file could be written\n";
        return 1;
    }
    return 0;
}
