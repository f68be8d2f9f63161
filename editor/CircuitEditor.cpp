// A minimal editor until the full one arrives: "1" appends a series 10 pF capacitor,
// backspace removes the last element, ESC or the right button returns, "X" ends the program.
#include "editor/CircuitEditor.h"

#include "model/Circuit.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/Program.h"
#include "ui/Pointer.h"

void editCircuit() {
    setGraphicsMode();
    setColour(15);
    drawTextAt(16, 10, "Select circuit element. ");
    setColour(14);
    drawTextAt(16, 25, "(Press RIGHT mouse button to view SMITH chart.)");
    int next = circuit.elementCount + 1;
    if (circuit.elementCount == 0) {
        circuit.board.relativePermittivity = 0.0;
        circuit.elements[0] = Element{};
    }
    confinePointer(10, 492, 50, 220);
    for (;;) {
        showPointer();
        int key = -1;
        while (key < 0) {
            const PointerReading p = readPointer();
            if (keyWaiting()) {
                const Key k = readFullKey();
                key = k.extended ? 0 : k.code;
            } else if (p.buttons == 2) {
                key = 27;
            }
        }
        waitForRelease();
        hidePointer();
        if (key == 'X') {
            circuit.elementCount = uint16_t(next - 1);
            releaseElements();
            restoreStartupMode();
            endProgram(0);
        }
        if (key == 27) break;
        if (key == '1' && next <= MaxElements) {
            createElement(next);
            Element& e = circuit.elements[next];
            e.capacitance = 10e-12;
            e.kindFlags = Series | Cap;
            ++next;
        } else if (key == 8 && next > 1) {
            --next;
            createElement(next);
        }
    }
    circuit.elementCount = uint16_t(next - 1);
    updateTraceFlags();
    confinePointer(0, 639, 0, 479);
}
