#include "editor/ValueEntry.h"

#include <iterator>
#include <numbers>
#include <string>

#include "editor/Schematic.h"
#include "model/Circuit.h"
#include "model/ElementModels.h"
#include "model/Microstrip.h"
#include "platform/Graphics.h"
#include "ui/NumberField.h"
#include "ui/ScreenWords.h"
#include "ui/Theme.h"

namespace {

constexpr int PromptColour = Yellow;
constexpr int SelectColour = White;
constexpr int PromptX = 16;
constexpr int PromptLine1Y = 10;
constexpr int PromptLine2Y = 25;
constexpr int FieldX = 492;  // the number field's anchor, under the editor's keypad
constexpr int FieldY = 52;

constexpr double InchesToMils = 1000;
constexpr double MilMegahertzToCentimetreHertz = 2540;  // 0.00254 cm per mil, 1e6 Hz per MHz
constexpr double Pi = std::numbers::pi;

bool noticeHeld = false;

// ---- The field step: prompt lines, then one field read until its value is acceptable ----

enum class Condition { AtLeastZero, AboveZero, AtLeastOne };

bool holds(Condition condition, double value) {
    switch (condition) {
        case Condition::AtLeastZero: return value >= 0;
        case Condition::AboveZero: return value > 0;
        case Condition::AtLeastOne: return value >= 1;
    }
    return false;
}

struct FieldStep {
    const char* line1;
    const char* line2;  // nullptr: a one-line prompt
    const char* label;
    int m;              // characters after the sign column
    const int* colour;  // the element colour the field is shown in
    Condition condition;
    // Colour set before the first reading only: a repeated reading shows in the white the
    // number field leaves behind, which tells the user the value was not taken.
    bool colourOnce;
};

enum Field : int {
    CapacitanceField,
    CapacitiveReactanceField,
    CapacitiveFrequencyField,
    InductanceField,
    InductiveReactanceField,
    InductiveFrequencyField,
    LineImpedanceField,
    StripWidthField,
    DielectricHeightField,
    ConductorThicknessField,
    PermittivityField,
    PhysicalLengthField,
    ElectricalLengthField,
    LineFrequencyField,
    FieldCount
};

constexpr const char* ReactanceFrequencyPrompt = "Enter REFERENCE FREQUENCY for reactance in Mhz. ";

// clang-format off
const FieldStep FieldSteps[] = {
    {"Enter CAPACITANCE in picofarads  -or- ", "Press ENTER to input capacitive reactance in ohms. ",
     "C:", 10, &capacitorColour, Condition::AtLeastZero, false},
    {"Enter CAPACITIVE REACTANCE ohms. ", nullptr, "XC:", 10, &capacitorColour, Condition::AtLeastZero, true},
    {ReactanceFrequencyPrompt, nullptr, "MHz:", 8, &capacitorColour, Condition::AboveZero, false},
    {"Enter INDUCTANCE in nanohenries  -or- ", "Press ENTER to input inductive reactance in ohms. ",
     "L:", 10, &inductorColour, Condition::AtLeastZero, true},
    {"Enter INDUCTIVE REACTANCE ohms. ", nullptr, "XL:", 10, &inductorColour, Condition::AtLeastZero, false},
    {ReactanceFrequencyPrompt, nullptr, "MHz:", 8, &inductorColour, Condition::AboveZero, false},
    {"Enter CHARACTERISTIC IMPEDANCE (Zo) in ohms  -or- ",
     "Press ENTER to input physical dimensions for the transmission line. ",
     "Zo:", 10, &lineColour, Condition::AtLeastZero, false},
    {"Enter the transmission line WIDTH in mils. ", nullptr, "W:", 10, &lineColour, Condition::AboveZero, false},
    {"Enter the dielectric HEIGHT in mils. ", nullptr, "H:", 10, &lineColour, Condition::AboveZero, false},
    {"Enter the conductor THICKNESS in mils. ", nullptr, "T:", 10, &lineColour, Condition::AboveZero, false},
    // The microstrip model holds for Er >= 1 only (sqrt(Er - 1)); nothing is less than vacuum.
    {"Enter the RELATIVE DIELECTRIC CONSTANT (Er). ", nullptr, "Er:", 10, &lineColour, Condition::AtLeastOne,
     false},
    {"Enter the CONDUCTOR LENGTH in inches. ", nullptr, "L:", 10, &lineColour, Condition::AboveZero, false},
    {"Enter the CONDUCTOR LENGTH in fractional wavelengths. ", nullptr, "nL:", 8, &lineColour,
     Condition::AboveZero, false},
    {"Enter the REFERENCE FREQUENCY in MHz. ", nullptr, "MHz:", 6, &lineColour, Condition::AboveZero, false},
};
// clang-format on
static_assert(std::size(FieldSteps) == FieldCount);

void readField(Field field, double& target) {
    const FieldStep& step = FieldSteps[field];
    clearPromptArea();
    selectFont(TextFont);
    setColour(PromptColour);
    drawTextAt(PromptX, PromptLine1Y, step.line1);
    if (step.line2) drawTextAt(PromptX, PromptLine2Y, step.line2);
    askInWords(step.line2 ? std::string(step.line1) + " " + step.line2 : step.line1);
    setColour(*step.colour);
    for (;;) {
        inputNumber(FieldX, FieldY, step.label, target, step.m);
        if (holds(step.condition, target)) return;
        if (!step.colourOnce) setColour(*step.colour);
    }
}

}  // namespace

// ---- The idle prompt and notices ----

void showSelectPrompt() {
    if (noticeHeld) {
        noticeHeld = false;
        return;
    }
    const int colour = getColour();
    clearPromptArea();
    selectFont(TextFont);
    setColour(SelectColour);
    drawTextAt(PromptX, PromptLine1Y, "Select circuit element. ");
    setColour(PromptColour);
    drawTextAt(PromptX, PromptLine2Y, "(Press RIGHT mouse button to view SMITH chart.)");
    askInWords("Select circuit element. (Press RIGHT mouse button to view SMITH chart.)");
    setColour(colour);
}

void showPromptNotice(const char* text) {
    // The colour is kept: the element drawn next takes its wires from the current colour.
    const int colour = getColour();
    clearPromptArea();
    selectFont(TextFont);
    setColour(PromptColour);
    drawTextAt(PromptX, PromptLine1Y, text);
    askInWords(text);
    setColour(colour);
    noticeHeld = true;
}

void forgetPromptNotice() { noticeHeld = false; }

// ---- The dialogs ----

void enterCapacitance(int i) {
    Element& e = circuit.elements[i];
    readField(CapacitanceField, e.capacitance);
    if (e.capacitance != 0) {
        e.capacitance *= Picofarad;
        return;
    }
    readField(CapacitiveReactanceField, e.capacitance);
    double frequency = 0;  // MHz, for this reactance only
    readField(CapacitiveFrequencyField, frequency);
    // C = 1 / (2 pi f XC) with f in MHz. A reactance of 0 stands for a short at every
    // frequency: a huge capacitance, never a division by zero.
    const double reactance = e.capacitance < NearZero ? NearZero : e.capacitance;
    e.capacitance = 1e-6 / (reactance * 2 * Pi * frequency);
}

void enterInductance(int i) {
    Element& e = circuit.elements[i];
    readField(InductanceField, e.inductance);
    if (e.inductance != 0) {
        e.inductance *= Nanohenry;
        return;
    }
    readField(InductiveReactanceField, e.inductance);
    double frequency = 0;  // MHz, for this reactance only
    readField(InductiveFrequencyField, frequency);
    // L = XL / (2 pi f) with f in MHz.
    e.inductance = e.inductance * 1e-6 / (frequency * 2 * Pi);
}

void enterLineImpedance(int i) {
    Element& e = circuit.elements[i];
    readField(LineImpedanceField, e.lineImpedance);
    if (e.lineImpedance == 0) {
        circuit.dimensionEntry = 1;
        readField(StripWidthField, e.stripWidth);
    }
    BoardParameters& board = circuit.board;
    if (board.relativePermittivity == 0) {  // the first line of the circuit: the board, once
        readField(DielectricHeightField, board.dielectricHeight);
        readField(ConductorThicknessField, board.conductorThickness);
        readField(PermittivityField, board.relativePermittivity);
        drawBoardLabels();
    }
    if (circuit.dimensionEntry) analyseMicrostrip(i);
}

void enterLineLength(int i) {
    Element& e = circuit.elements[i];
    if (circuit.dimensionEntry) {
        readField(PhysicalLengthField, e.physicalLength);
        e.physicalLength *= InchesToMils;
    } else {
        readField(ElectricalLengthField, e.electricalLength);
    }
}

void enterLineFrequency(int i) {
    Element& e = circuit.elements[i];
    readField(LineFrequencyField, e.referenceFrequency);
    if (circuit.dimensionEntry) {
        // mils x MHz x 2540 gives cm x Hz; times s/cm gives wavelengths.
        e.electricalLength = e.physicalLength * e.referenceFrequency * MilMegahertzToCentimetreHertz * e.inverseVelocity;
    } else if (!synthesiseMicrostrip(i)) {
        // The element keeps the last width tried; the user may still step Zo on the main screen.
        showPromptNotice(OutOfRangeNotice);
    }
    circuit.dimensionEntry = 0;
}

void enterDistCapValues(int i) {
    enterCapacitance(i);
    enterInductance(i);
    Element& e = circuit.elements[i];
    const Element& before = circuit.elements[i - 1];
    if (before.kindFlags == DistCapFirst) {
        // The second of a pair shares the first one's line section.
        e.lineImpedance = before.lineImpedance;
        e.electricalLength = before.electricalLength;
        e.referenceFrequency = before.referenceFrequency;
        return;
    }
    enterLineImpedance(i);
    enterLineLength(i);
    enterLineFrequency(i);
}
