#include "app/MainLoop.h"

#include <algorithm>
#include <cstdio>

#include "app/Commands.h"
#include "chart/Overlays.h"
#include "chart/SmithGrid.h"
#include "editor/CircuitEditor.h"
#include "entry/ImpedanceEntry.h"
#include "model/Analysis.h"
#include "model/Circuit.h"
#include "platform/Console.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/Printer.h"
#include "platform/Program.h"
#include "readouts/Readouts.h"
#include "ui/Pointer.h"

MainLoopScreens mainLoopScreens{enterImpedances, editCircuit, dispatchCommand};
MainScreenState lastMainScreenState;

void useRealScreens() { mainLoopScreens = {enterImpedances, editCircuit, dispatchCommand}; }

namespace {

ElementKind selectedKind(const MainScreenState& s) {
    return elementKind(circuit.elements[s.selectedElement].kindFlags);
}

void drawStepMarkers(const MainScreenState& s) {
    if (selectedKind(s) != Ind) markFirstStep(firstMarkerX[s.firstStepDigit]);
    if (selectedKind(s) != Cap) markSecondStep(secondMarkerX[s.secondStepDigit]);
    markZoStep(zoMarkerX[s.zoStepDigit]);
    markQStep(qMarkerX[s.qStepDigit]);
    markRlStep(rlMarkerX[s.rlStepDigit]);
}

// After the circuit was emptied and entered anew, the selection may lie beyond the new
// circuit; the screen only ever shows elements and frequencies that exist.
void keepSelectionInRange(MainScreenState& s) {
    s.selectedElement = int16_t(std::clamp<int>(s.selectedElement, 1, std::max<int>(1, circuit.elementCount)));
    s.frequencyIndex = int16_t(std::clamp<int>(s.frequencyIndex, 0, std::max<int>(0, circuit.frequencyCount - 1)));
}

// The whole tuning screen for the current selection. The first pass and the redraw after
// editing name the return-loss overlay at different points of this list; it draws where none of
// the others does, so one order serves both.
void drawMainScreen(MainScreenState& s) {
    setGraphicsMode();
    drawMainLayout();
    showStepMode(s.continuousStep);
    drawSmithGrid();
    showReferenceImpedance();
    drawQOverlay(s.qValue);
    showElement(s.selectedElement);
    showFrequency(s.frequencyIndex);
    showConnectNodes(s.connectNodes);
    showConnectFreqs(s.connectFreqs);
    showLastNodeOnly(s.lastNodeOnly);
    drawReturnLossOverlay(s.returnLossTarget, s.frequencyIndex);
    drawReturnLossGraph(s.returnLossTarget);
    s.selectedNode = int16_t(circuit.elementCount);
    showNode(s.selectedNode);
    drawStepMarkers(s);
    showNodeTable(s.selectedNode);
}

void firstPass(MainScreenState& s) {
    circuit.storedReference = 10.0;
    circuit.referenceImpedance = 10.0;
    mainLoopScreens.enterImpedances();
    mainLoopScreens.editCircuit();
    analyseCircuit();
    keepSelectionInRange(s);
    drawMainScreen(s);
}

// After editing, the tuning values, flags and step digits stay; the element selection returns
// to the first element.
void fullRedraw(MainScreenState& s) {
    analyseCircuit();
    s.selectedElement = 1;
    keepSelectionInRange(s);
    drawMainScreen(s);
}

void editingRequest(MainScreenState& s) {
    if (!s.skipEntryScreen) mainLoopScreens.enterImpedances();
    mainLoopScreens.editCircuit();
    if (circuit.elementCount > 0) fullRedraw(s);
}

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
    else if (pointer.buttons == 1 || key != 0)
        mainLoopScreens.dispatchCommand(s, pointer.x, pointer.y, key);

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

int runProgram() {
    MainScreenState s;
    std::snprintf(s.seriesWord, sizeof s.seriesWord, "%s", "SERIES ");
    std::snprintf(s.shuntWord, sizeof s.shuntWord, "%s", "SHUNT ");
    graphCycle = 0;

    if (!queryAdapter()) {
        restoreStartupMode();
        consoleWrite("\nTervane's Impedance Matching Program requires");
        consoleWrite("\na VGA graphics adapter.\n\n");
        return 0;
    }
    startPointer();
    registerFonts("*.FON");

    int status = 0;
    try {
        while (mainPass(s)) {
        }
    } catch (const ProgramEnd& end) {
        status = end.status;
    }
    lastMainScreenState = s;
    releaseElements();
    restoreStartupMode();
    return status;
}
