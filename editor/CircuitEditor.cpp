#include "editor/CircuitEditor.h"

#include <algorithm>
#include <iterator>

#include "editor/Palette.h"
#include "editor/Schematic.h"
#include "editor/ValueEntry.h"
#include "model/AppendRules.h"
#include "model/Circuit.h"
#include "model/ElementModels.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/Program.h"
#include "ui/NumberField.h"
#include "ui/Pointer.h"
#include "ui/ScreenWords.h"
#include "ui/Theme.h"

namespace {

constexpr int WireColour = White;  // wires and ground marks while the editor draws
constexpr int EraseColour = Black;
constexpr int InductorNormal = LightRed;
constexpr int CapacitorNormal = LightMagenta;
constexpr int LineNormal = LightCyan;

constexpr int KeypadX = 490;
constexpr int KeypadY = 56;

// While the editor waits the pointer stays over the palette (and the keypad's left edge).
constexpr int PaletteLeft = 10, PaletteRight = 492, PaletteTop = 50, PaletteBottom = 220;

// The lower right corner where the board labels stand.
constexpr int BoardLeft = 570, BoardTop = 239, BoardRight = 638, BoardBottom = 269;

constexpr const char* CircuitFullNotice = "The circuit is full: 99 elements. ";

void setElementColours(int inductor, int capacitor, int line) {
    inductorColour = inductor;
    capacitorColour = capacitor;
    lineColour = line;
}

// ---- What each palette choice appends ----

using Dialog = void (*)(int slot);
// The dialogs of one choice, in order; nullptr ends the list.
struct Dialogs {
    Dialog steps[3];
};
const Dialogs Capacitance{{enterCapacitance}};
const Dialogs Inductance{{enterInductance}};
const Dialogs CapacitanceInductance{{enterCapacitance, enterInductance}};
const Dialogs InductanceCapacitance{{enterInductance, enterCapacitance}};
const Dialogs Line{{enterLineImpedance, enterLineLength, enterLineFrequency}};
const Dialogs DistCapValues{{enterDistCapValues}};

// The dialogs that fill in what each palette entry appends, by entry; the element's form
// follows the append rules (model/AppendRules.h).
const Dialogs EntryDialogs[] = {
    Capacitance,            // "1" series CAP
    Capacitance,            // "2" shunt CAP
    Inductance,             // "3" series IND
    Inductance,             // "4" shunt IND
    CapacitanceInductance,  // "5" series SLC
    CapacitanceInductance,  // "6" shunt SLC
    InductanceCapacitance,  // "7" series PLC
    InductanceCapacitance,  // "8" shunt PLC
    Line,                   // "9" TX OPEN
    Line,                   // "A" TX SHRT
    Line,                   // "B" TX LINE
    DistCapValues,          // "C" DIST CAP
};
static_assert(std::size(EntryDialogs) == PaletteEntries);

// ---- The editor's state ----

struct Editor {
    int nextSlot;  // the elements present are 1 .. nextSlot - 1
    int penX, penY;
};

// Every element appended or deleted is kept at once.
void progressMade(const Editor& ed) {
    announceProgress({circuit.frequencyCount, false, ed.nextSlot - 1});
    screenWords.elements = ed.nextSlot - 1;
    screenWordsChanged();
}

// The palette entry whose values the dialogs ask for, -1 between choices.
void choiceInWords(int entry) {
    screenWords.choice = entry;
    screenWordsChanged();
}

void drawElement(int i) {
    const Element& e = circuit.elements[i];
    const int index = schematicDrawIndex(e.kindFlags);
    if (index >= 0) drawSchematicElement(index, e.schematicX, e.schematicY, i);
}

// ---- One pass: the event and the four requests ----

struct EditorEvent {
    int buttons = 0;
    int x = 0, y = 0;  // where the button went down, or where the pointer rested at a key
    int key = 0;
    bool quit = false, leave = false, remove = false, select = false;
};

EditorEvent waitForEditorEvent() {
    EditorEvent ev;
    PointerReading p;
    do {
        p = readPointer();
    } while (p.buttons == 0 && !keyWaiting());
    ev.buttons = p.buttons;
    ev.x = p.x;
    ev.y = p.y;

    const bool keyPending = keyWaiting();
    if (ev.buttons == 3) {
        // Both buttons delete once per press: the next delete needs every button up first, so
        // holding them does not empty the circuit.
        waitForRelease();
    } else if (!keyPending) {
        // One button pressed and the other joining it before the release is a delete, whichever
        // went down first; a single press acts when it is released.
        for (PointerReading r = readPointer(); r.buttons != 0; r = readPointer())
            if (r.buttons == 3) ev.buttons = 3;
    }
    if (keyPending) {
        const Key key = readFullKey();
        ev.key = key.code;
        // Only plain keys end or undo work: an extended key's second code may equal "X" (Shift+F5),
        // ESC or backspace by chance.
        if (!key.extended) {
            ev.quit = key.code == 'X';
            ev.leave = key.code == KeyEscape;
            ev.remove = key.code == KeyBackspace;
        }
        ev.select = true;  // a key typed on a box counts as a click there
    }
    if (ev.buttons == 1) ev.select = true;
    if (ev.buttons == 2) ev.leave = true;
    if (ev.buttons == 3) ev.remove = true;
    return ev;
}

[[noreturn]] void quitEditor(Editor& ed) {
    // elementCount is stale while the editor runs: release exactly the elements present.
    circuit.elementCount = uint16_t(ed.nextSlot - 1);
    releaseElements();
    ed.nextSlot = 1;
    restoreStartupMode();
    endProgram(0);
}

void leaveEditor(const Editor& ed) {
    circuit.elementCount = uint16_t(ed.nextSlot - 1);
    updateTraceFlags();
    confinePointer(0, ScreenWidth - 1, 0, ScreenHeight - 1);
}

bool boardLineBefore(int i) {
    for (int k = 1; k < i; ++k)
        if (isBoardLine(circuit.elements[k].kindFlags)) return true;
    return false;
}

void deleteLast(Editor& ed) {
    if (ed.nextSlot == 1) return;
    const int i = ed.nextSlot - 1;
    setElementColours(EraseColour, EraseColour, EraseColour);
    setColour(EraseColour);
    drawElement(i);
    if (isBoardLine(circuit.elements[i].kindFlags) && !boardLineBefore(i)) {
        // The last line of the board is gone: the next one asks for the board again.
        drawRectangle(true, BoardLeft, BoardTop, BoardRight, BoardBottom);
        circuit.board.relativePermittivity = 0.0;
    }
    releaseElement(i);
    if (i == 1) {
        ed.penX = PenStartX;
        ed.penY = PenY;
    } else {
        ed.penX = circuit.elements[i - 1].schematicX;
        ed.penY = circuit.elements[i - 1].schematicY;
    }
    ed.nextSlot = i;
    setElementColours(InductorNormal, CapacitorNormal, LineNormal);
    // The erase also cleared what the element shared with the frame and the notice lines (a
    // wire past the left edge, labels over the notice), with those before it (joints on the
    // main line, a neighbour's lead-in, overlapping labels) and with the board labels: draw
    // them again, in the order of a fresh screen.
    drawSchematicFrame();
    setColour(WireColour);
    for (int k = 1; k < i; ++k) drawElement(k);
    if (circuit.board.relativePermittivity != 0) drawBoardLabels();
    progressMade(ed);
}

void append(Editor& ed, int entry) {
    if (ed.nextSlot > MaxElements) {
        showPromptNotice(CircuitFullNotice);
        return;
    }
    const int i = ed.nextSlot;
    const AppendRule* row = appendRuleFor(entry, circuit.elements[i - 1].kindFlags);
    if (!row) return;
    createElement(i);
    choiceInWords(row->entry);
    for (Dialog dialog : EntryDialogs[row->entry].steps)
        if (dialog) dialog(i);
    choiceInWords(-1);
    ed.penX += row->penMove;
    setColour(WireColour);
    drawSchematicElement(row->drawingIndex, ed.penX, ed.penY, i);
    Element& e = circuit.elements[i];
    e.kindFlags = row->kindFlags;
    // The single-component kinds are held as an L-C pair with one part neutral.
    if (elementKind(e.kindFlags) == Cap) e.inductance = 0.0;
    if (elementKind(e.kindFlags) == Ind) e.capacitance = NearZero;
    e.schematicX = int16_t(ed.penX);
    e.schematicY = int16_t(ed.penY);
    ed.nextSlot = i + 1;
    progressMade(ed);
    // A button held down while a key ended the last dialog must not act in the next pass (both
    // buttons would delete the element just entered).
    waitForRelease();
}

void select(Editor& ed, const EditorEvent& ev) {
    // The boxes are tested before the keys, so a key typed on a box appends the box's element.
    int entry = pointerPresent ? paletteEntryAt(ev.x, ev.y) : -1;
    if (entry < 0) entry = paletteEntryForKey(ev.key);
    if (entry >= 0) append(ed, entry);
}

Editor enterEditor() {
    drawElementPalette();
    drawKeypad(KeypadX, KeypadY);
    setColour(WireColour);
    setElementColours(InductorNormal, CapacitorNormal, LineNormal);
    circuit.dimensionEntry = 0;
    forgetPromptNotice();

    Editor ed{1, PenStartX, PenY};
    const int n = std::min<int>(circuit.elementCount, MaxElements);
    if (n > 0) {
        // Re-entry: the circuit as it was left, drawn from the stored positions.
        for (int i = 1; i <= n; ++i) drawElement(i);
        ed.penX = circuit.elements[n].schematicX;
        ed.penY = circuit.elements[n].schematicY;
        ed.nextSlot = n + 1;
        if (circuit.board.relativePermittivity != 0) drawBoardLabels();
    } else {
        circuit.elementCount = 0;
        circuit.board.relativePermittivity = 0.0;
        circuit.elements[0] = Element{};
    }
    return ed;
}

}  // namespace

void drawEditorEntry() {
    enterEditor();
    showSelectPrompt();
}

int schematicDrawIndex(uint16_t kindFlags) {
    for (const AppendRule& rule : AppendRules)
        if (rule.kindFlags == kindFlags) return rule.drawingIndex;
    return -1;
}

void editCircuit() {
    screenWords = {};
    screenWords.screen = WordedScreen::Editor;
    // However the editor is left, the words no longer describe it.
    struct Leaving {
        ~Leaving() {
            screenWords = {};
            screenWordsChanged();
        }
    } leaving;
    Editor ed = enterEditor();
    screenWords.elements = ed.nextSlot - 1;
    screenWordsChanged();
    try {
        for (;;) {
            showSelectPrompt();
            confinePointer(PaletteLeft, PaletteRight, PaletteTop, PaletteBottom);
            showPointer();
            const EditorEvent ev = waitForEditorEvent();
            hidePointer();

            if (ev.quit) quitEditor(ed);
            if (ev.leave) {
                leaveEditor(ed);
                return;
            }
            if (ev.remove) deleteLast(ed);
            if (ev.select) select(ed, ev);
        }
    } catch (const ProgramEnd&) {
        // The window closed while the editor ran: the end of the program releases the elements
        // present now, not those present when the editor started, nor one half entered.
        circuit.elementCount = uint16_t(ed.nextSlot - 1);
        if (ed.nextSlot <= MaxElements) releaseElement(ed.nextSlot);
        throw;
    }
}
