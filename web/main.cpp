// The program in the browser: the design kept in the browser's storage, mounted at the folder
// where the desktop keeps its autosave, and reopened there as `zmatch --resume` would.
#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>

#include "app/CommandLine.h"
#include "app/DesignSession.h"
#include "app/Listing.h"
#include "design/DesignFile.h"
#include "design/DesignFormat.h"
#include "entry/ImpedanceEntry.h"
#include "fonttable/FontTable.h"
#include "model/Analysis.h"
#include "model/AppendRules.h"
#include "model/Circuit.h"
#include "model/ElementModels.h"
#include "model/Listing.h"
#include "platform/Backend.h"
#include "platform/Paths.h"
#include "platform/Program.h"
#include "ui/NumberField.h"
#include "ui/ScreenWords.h"

namespace {
// Where Open design puts a chosen file to be checked, outside the kept folder.
constexpr const char* OpenedDesignPath = "/tmp/opened.zmatch";
// The program's folder as the build lays out the built-in files: the sample device library in
// /usr/share/zmatch.
constexpr const char* BuiltInProgramFolder = "/usr/bin";
}  // namespace

// Mounts the browser's storage at `folder` once this tab holds the design, and waits until
// what it kept is there. `previous` is where a design opened in the page keeps the one it
// replaces, as the desktop keeps the previous run's autosave. `opened` is where the page puts a
// chosen file for zmatchCheckOpened. `library` is where devices imported in the page are kept,
// also in the browser's storage.
EM_ASYNC_JS(void, pageMountStorage, (const char* folder, const char* design, const char* previous, const char* opened,
                                     double largest, const char* library), {
    await Module.zmatchPage.mountStorage(UTF8ToString(folder), UTF8ToString(design), UTF8ToString(previous),
                                         UTF8ToString(opened), largest, UTF8ToString(library));
});

// Where the page finds the open number field's window (numberFieldWindow: five int32s).
EM_JS(void, pageNumberFieldAt, (const NumberFieldWindow* window), { Module.zmatchPage.numberFieldAt(window); });

EM_JS(void, pageProgramEnded, (int status), { Module.zmatchPage.programEnded(status); });

// What the entry screen or the editor shows, in words (describeScreen), each time it changes.
EM_JS(void, pageScreenInWords, (const char* json), { Module.zmatchSpeech.show(UTF8ToString(json)); });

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

// The folders where the program looks for the device library, in its order, one a line: the
// page's tools import devices into the first that holds it (web/tools.js).
extern "C" EMSCRIPTEN_KEEPALIVE const char* zmatchLibraryFolders() {
    static std::string answer;
    answer.clear();
    for (const std::string& folder : deviceLibraryFolders()) answer += folder + "\n";
    return answer.c_str();
}

// ---- The design as text, for those who do not see the canvas -------------------------------

namespace {

// A number for JSON: finite as it is; an infinite one (a perfect match's return loss) as the
// string "inf" or "-inf"; NaN as null.
std::string jsonNumber(double value) {
    if (std::isnan(value)) return "null";
    if (std::isinf(value)) return value > 0 ? "\"inf\"" : "\"-inf\"";
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

// Text as one line of printable characters, as a JSON string.
std::string jsonText(const std::string& line) {
    std::string text = "\"";
    for (char c : line) {
        if (c == '\n') text += ' ';
        else if (c == '"' || c == '\\') text += std::string("\\") + c;
        else if (c >= 0x20 && c < 0x7F) text += c;
    }
    while (text.size() > 1 && text.back() == ' ') text.pop_back();
    return text + "\"";
}

// The listing's lines of element `slot` as one line, every value written out whole.
std::string jsonListing(int slot) {
    return jsonText(spokenListingText(circuit.elements[slot], SeriesWord, ShuntWord));
}

// The design in `circuit`, analysed, as JSON: {"frequencies": [MHz], "referenceOhms",
// "selectedElement", "frequencyIndex", "elements": [listing text], "nodes": [[[R, X] ohm per
// frequency] per node, the load first], "returnLoss": [dB per frequency at the input]}.
std::string describeCircuit(const MainScreenState& state) {
    const int frequencies = heldFrequencyCount();
    const double ohms = circuit.referenceImpedance;
    std::string json = "{\"frequencies\":[";
    for (int i = 0; i < frequencies; ++i) json += (i ? "," : "") + jsonNumber(circuit.frequencies[i]);
    json += "],\"referenceOhms\":" + jsonNumber(ohms);
    json += ",\"selectedElement\":" + std::to_string(state.selectedElement);
    json += ",\"frequencyIndex\":" + std::to_string(state.frequencyIndex);
    json += ",\"elements\":[";
    for (int j = 1; j <= circuit.elementCount; ++j) json += (j > 1 ? "," : "") + jsonListing(j);
    json += "],\"nodes\":[";
    for (int n = 0; n <= circuit.elementCount; ++n) {
        json += n ? ",[" : "[";
        for (int i = 0; i < frequencies; ++i) {
            const NodeSample& sample = circuit.nodes[n][i];
            json += (i ? ",[" : "[") + jsonNumber(sample.resistance * ohms) + "," +
                    jsonNumber(sample.reactance * ohms) + "]";
        }
        json += "]";
    }
    json += "],\"returnLoss\":[";
    for (int i = 0; i < frequencies; ++i)
        json += (i ? "," : "") +
                jsonNumber(returnLossDb(circuit.nodes[circuit.elementCount][i], circuit.sourceConjugate[i]));
    return json + "]}";
}

// What the palette's entries add, in their order (the keys 1 to 9, A, B and C).
constexpr const char* PaletteChoices[] = {
    "series capacitor",
    "shunt capacitor",
    "series inductor",
    "shunt inductor",
    "series L-C (series resonant)",
    "shunt series-resonant L-C",
    "series parallel-resonant L-C",
    "shunt parallel-resonant L-C",
    "open stub",
    "shorted stub",
    "series transmission line",
    "distributed capacitor on a line section",
};
static_assert(std::size(PaletteChoices) == PaletteEntries);

// The entry screen or the editor in words, as JSON: {"screen": "entry", "editor" or "",
// "question", "field": {"label", "text"} or null, and for the entry screen "rows": [[MHz, load
// series R, X, load parallel R, X, source series R, X, source parallel R, X] ohm per frequency]
// and "cell": [column, row] of the table's selection or null; for the editor "choice" (what is
// being added, or null) and "elements" (the listing text of each, from the load)}. While the
// entry screen runs its terminations are in ohms, as typed.
std::string describeScreen() {
    const ScreenWords& w = screenWords;
    const bool entry = w.screen == WordedScreen::Entry, editor = w.screen == WordedScreen::Editor;
    std::string json = std::string("{\"screen\":") + (entry ? "\"entry\"" : editor ? "\"editor\"" : "\"\"");
    json += ",\"question\":" + jsonText(w.question);
    json += ",\"field\":" + (w.fieldOpen ? "{\"label\":" + jsonText(w.fieldLabel) + ",\"text\":" +
                                                jsonText(w.fieldText) + "}"
                                          : std::string("null"));
    if (entry) {
        json += ",\"rows\":[";
        for (int i = 0; i < heldFrequencyCount(); ++i) {
            const NodeSample& load = circuit.nodes[0][i];
            const NodeSample& source = circuit.sourceConjugate[i];
            // A termination without reactance has none in parallel either: an open, not the
            // table's stand-in for it.
            const auto inParallel = [](const NodeSample& s) {
                const ParallelForm p = parallelForm(s.resistance, s.reactance);
                return s.reactance == 0 ? ParallelForm{p.resistance, HUGE_VAL} : p;
            };
            const ParallelForm loadParallel = inParallel(load), sourceParallel = inParallel(source);
            const double row[] = {circuit.frequencies[i],      load.resistance,         load.reactance,
                                  loadParallel.resistance,     loadParallel.reactance,  source.resistance,
                                  source.reactance,            sourceParallel.resistance, sourceParallel.reactance};
            json += i ? ",[" : "[";
            for (size_t k = 0; k < std::size(row); ++k) json += (k ? "," : "") + jsonNumber(row[k]);
            json += "]";
        }
        json += "],\"cell\":" + (w.cellRow >= 0 ? "[" + std::to_string(w.cellColumn) + "," +
                                                      std::to_string(w.cellRow) + "]"
                                                : std::string("null"));
    }
    if (editor) {
        json += ",\"choice\":" + (w.choice >= 0 && w.choice < PaletteEntries ? jsonText(PaletteChoices[w.choice])
                                                                            : std::string("null"));
        json += ",\"elements\":[";
        for (int j = 1; j <= std::min(w.elements, int(MaxElements)); ++j) json += (j > 1 ? "," : "") + jsonListing(j);
        json += "]";
    }
    return json + "}";
}

}  // namespace

// The kept design as JSON (describeCircuit), analysed as it would be opened; "" when there is
// none that can be read. The program's own circuit is left exactly as it was: the design is
// put into it, analysed and read, and the circuit (and the entry screen's flag that opening a
// design sets) then put back.
extern "C" EMSCRIPTEN_KEEPALIVE const char* zmatchDescribeKept() {
    static std::string answer;
    answer.clear();
    const std::optional<std::string> text = readPlainFile(autosavePath());
    const DesignReading reading = text ? readDesign(*text) : DesignReading{};
    if (!reading.ok) return answer.c_str();
    static Circuit running;  // static: far too large for the stack
    running = circuit;
    const bool keptTerminations = keepStoredTerminations;
    MainScreenState state = applyDesign(reading.design);
    std::snprintf(state.seriesWord, sizeof state.seriesWord, "%s", "SERIES ");
    std::snprintf(state.shuntWord, sizeof state.shuntWord, "%s", "SHUNT ");
    analyseCircuit();
    answer = describeCircuit(state);
    circuit = running;
    keepStoredTerminations = keptTerminations;
    return answer.c_str();
}

int main() {
    // Emscripten's C library starts with a umask of 0777, which would leave every file saved
    // unreadable at the next start; the usual one of a desktop session instead.
    umask(022);
    // The page's canvas, and the glyphs rendered into the program at build time.
    useWindowBackend(makeWebBackend);
    useGlyphSource(tableGlyphSource());
    pageNumberFieldAt(&numberFieldWindow);
    onScreenWordsChanged = [] { pageScreenInWords(describeScreen().c_str()); };
    // The sample library is built in as if installed beside the program (web/CMakeLists.txt);
    // devices imported in the page go to the user's data folder, kept with the design.
    overrideExecutableFolder(BuiltInProgramFolder);
    pageMountStorage(userStateFolder().c_str(), autosavePath().c_str(), previousAutosavePath().c_str(), OpenedDesignPath,
                     double(MaxDesignBytes), userDataFolder().c_str());
    const char* const arguments[] = {ProgramName, "--resume"};
    const int status = runCommandLine(2, arguments);
    pageProgramEnded(status);
    return status;
}
