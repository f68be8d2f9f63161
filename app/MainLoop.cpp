#include "app/MainLoop.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "app/Commands.h"
#include "chart/Overlays.h"
#include "chart/SmithGrid.h"
#include "editor/CircuitEditor.h"
#include "entry/ImpedanceEntry.h"
#include "model/Analysis.h"
#include "model/Circuit.h"
#include "model/Listing.h"
#include "platform/Console.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/Printer.h"
#include "platform/Program.h"
#include "readouts/Readouts.h"
#include "ui/Pointer.h"

MainLoopScreens mainLoopScreens{enterImpedances, editCircuit, dispatchCommand, drawScreenPart};
MainScreenState lastMainScreenState;

namespace {
LoopHooks hooks;  // those of the running program

void changed(const MainScreenState& s) {
    if (hooks.changed) hooks.changed(s);
}
}  // namespace

void loopStepping(const MainScreenState& s) {
    if (hooks.stepping) hooks.stepping(s);
}

void useRealScreens() { mainLoopScreens = {enterImpedances, editCircuit, dispatchCommand, drawScreenPart}; }

void drawScreenPart(MainScreenState& s, ScreenPart part) {
    switch (part) {
        case ScreenPart::Layout: drawMainLayout(); break;
        case ScreenPart::StepMode: showStepMode(s.continuousStep); break;
        case ScreenPart::Grid: drawSmithGrid(); break;
        case ScreenPart::ReferenceImpedance: showReferenceImpedance(); break;
        case ScreenPart::QOverlay: drawQOverlay(s.qValue); break;
        case ScreenPart::ReturnLossOverlay: drawReturnLossOverlay(s.returnLossTarget, s.frequencyIndex); break;
        case ScreenPart::Element:
            // An emptied circuit has no element to show: its panel keeps the layout's face.
            if (hasSelectedElement(s)) showElement(s.selectedElement);
            break;
        case ScreenPart::Frequency: showFrequency(s.frequencyIndex); break;
        case ScreenPart::Switches:
            showConnectNodes(s.connectNodes);
            showConnectFreqs(s.connectFreqs);
            showLastNodeOnly(s.lastNodeOnly);
            break;
        case ScreenPart::ReturnLossGraph: drawReturnLossGraph(s.returnLossTarget); break;
        case ScreenPart::Node:
            s.selectedNode = int16_t(circuit.elementCount);
            showNode(s.selectedNode);
            break;
        case ScreenPart::StepMarkers:
            markElementSteps(s);
            markZoStep(zoMarkerX[s.zoStepDigit]);
            markQStep(qMarkerX[s.qStepDigit]);
            markRlStep(rlMarkerX[s.rlStepDigit]);
            break;
        case ScreenPart::NodeTable: showNodeTable(s.selectedNode); break;
        case ScreenPart::Count: break;
    }
}

namespace {

// After the circuit was emptied and entered anew, the selection may lie beyond the new
// circuit; the screen only ever shows elements and frequencies that exist.
void keepSelectionInRange(MainScreenState& s) {
    s.selectedElement = int16_t(std::clamp<int>(s.selectedElement, 1, std::max<int>(1, circuit.elementCount)));
    s.frequencyIndex = int16_t(std::clamp<int>(s.frequencyIndex, 0, std::max<int>(0, circuit.frequencyCount - 1)));
}

// The two whole drawings of the tuning screen, part by part in their own orders.
constexpr ScreenPart FirstPassDrawing[] = {
    ScreenPart::Layout,        ScreenPart::StepMode,       ScreenPart::Grid,      ScreenPart::ReferenceImpedance,
    ScreenPart::QOverlay,      ScreenPart::Element,        ScreenPart::Frequency, ScreenPart::Switches,
    ScreenPart::ReturnLossOverlay, ScreenPart::ReturnLossGraph, ScreenPart::Node, ScreenPart::StepMarkers,
    ScreenPart::NodeTable,
};
constexpr ScreenPart RedrawDrawing[] = {
    ScreenPart::Layout,        ScreenPart::StepMode,       ScreenPart::Grid,      ScreenPart::ReferenceImpedance,
    ScreenPart::QOverlay,      ScreenPart::ReturnLossOverlay, ScreenPart::Element, ScreenPart::Frequency,
    ScreenPart::Switches,      ScreenPart::ReturnLossGraph, ScreenPart::Node,     ScreenPart::StepMarkers,
    ScreenPart::NodeTable,
};
static_assert(std::size(FirstPassDrawing) == size_t(ScreenPart::Count));
static_assert(std::size(RedrawDrawing) == size_t(ScreenPart::Count));

template <size_t N>
void drawMainScreen(MainScreenState& s, const ScreenPart (&parts)[N]) {
    setGraphicsMode();
    // A fresh graph: the fan of curves starts again from its first colour.
    graphCycle = 0;
    for (ScreenPart part : parts) mainLoopScreens.drawScreenPart(s, part);
}

void firstPass(MainScreenState& s) {
    circuit.storedReference = FirstPassReference;
    circuit.referenceImpedance = FirstPassReference;
    mainLoopScreens.enterImpedances();
    changed(s);
    mainLoopScreens.editCircuit();
    analyseCircuit();
    keepSelectionInRange(s);
    drawMainScreen(s, FirstPassDrawing);
    changed(s);
}

// After editing, the tuning values, flags and step digits stay; the element selection returns
// to the first element.
void fullRedraw(MainScreenState& s) {
    analyseCircuit();
    s.selectedElement = 1;
    keepSelectionInRange(s);
    drawMainScreen(s, RedrawDrawing);
}

void editingRequest(MainScreenState& s) {
    if (!s.skipEntryScreen) {
        mainLoopScreens.enterImpedances();
        changed(s);
    }
    mainLoopScreens.editCircuit();
    if (circuit.elementCount > 0) fullRedraw(s);
    changed(s);
}

}  // namespace

// A design opened with elements: analysed and drawn as after editing, then its own selection.
void drawOpenedDesign(MainScreenState& s, const MainScreenState& opened) {
    fullRedraw(s);
    s.selectedElement = opened.selectedElement;
    s.selectedNode = opened.selectedNode;
    keepSelectionInRange(s);
    s.selectedNode = int16_t(std::clamp<int>(s.selectedNode, 0, circuit.elementCount));
    mainLoopScreens.drawScreenPart(s, ScreenPart::Element);
    mainLoopScreens.drawScreenPart(s, ScreenPart::StepMarkers);
    showNode(s.selectedNode);
    mainLoopScreens.drawScreenPart(s, ScreenPart::NodeTable);
}

namespace {

// One pass of the loop. Answers false once "X" was read.
bool mainPass(MainScreenState& s) {
    if (circuit.elementCount == 0) firstPass(s);

    drawTraces(s.connectNodes, s.connectFreqs, s.lastNodeOnly, s.frequencyIndex);

    showPointer();
    int key = 0;
    PointerReading pointer;
    for (;;) {
        if (pointerPresent) pointer = readPointer();
        if (keyWaiting()) {
            key = readKey();
            if (key == 'X') s.quitRequested = 1;
            if (key == 0 || key == 0xE0) key = readKey();
            break;
        }
        if (pointer.buttons == 1 || pointer.buttons == 2 || s.chordSeen == 3) break;
    }
    hidePointer();

    if (s.printerReady == 0) s.printerReady = int16_t(printerInitialise(0) & PrinterSelected);

    if (pointer.buttons == 2 || key == KeyEscape || s.chordSeen == 3)
        editingRequest(s);
    else if (pointer.buttons == 1 || key != 0) {
        mainLoopScreens.dispatchCommand(s, pointer.x, pointer.y, key);
        changed(s);
    }

    // Wait for the buttons to come up; both down on the way means "straight to the editor".
    s.chordSeen = 0;
    if (pointerPresent) {
        for (PointerReading p = readPointer(); p.buttons != 0; p = readPointer())
            if (p.buttons == 3) s.chordSeen = 3;
    }
    s.skipEntryScreen = s.chordSeen == 3 ? 1 : 0;
    return !s.quitRequested;
}

}  // namespace

int runProgram(const MainScreenState* opened, const LoopHooks& callerHooks) {
    hooks = callerHooks;
    onAbruptEnd = hooks.closing;
    MainScreenState s = opened ? *opened : MainScreenState{};
    std::snprintf(s.seriesWord, sizeof s.seriesWord, "%s", SeriesWord);
    std::snprintf(s.shuntWord, sizeof s.shuntWord, "%s", ShuntWord);
    graphCycle = 0;

    if (!queryAdapter()) {
        restoreStartupMode();
        consoleWrite("\nTervane's Impedance Matching Program requires");
        consoleWrite("\na VGA graphics adapter.\n\n");
        // Nothing was done: a caller (a desktop launcher, a script) must not take it for success.
        return 1;
    }
    startPointer();
    registerFonts("*.FON");

    int status = 0;
    try {
        if (opened && circuit.elementCount > 0) drawOpenedDesign(s, *opened);
        while (mainPass(s)) {
        }
    } catch (const ProgramEnd& end) {
        status = end.status;
    }
    onAbruptEnd = nullptr;  // the closing save is made here, once
    if (hooks.closing) hooks.closing();
    hooks = {};
    lastMainScreenState = s;
    releaseElements();
    restoreStartupMode();
    return status;
}
