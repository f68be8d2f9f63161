// The tuning screen's commands: the command table, the tunable values with their limits, and
// what each command redraws.
#include "app/Commands.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "app/Listing.h"
#include "app/MainLoop.h"
#include "chart/Overlays.h"
#include "chart/SmithGrid.h"
#include "model/Analysis.h"
#include "model/Circuit.h"
#include "model/ElementModels.h"
#include "model/Microstrip.h"
#include "platform/Graphics.h"
#include "readouts/MainLayout.h"
#include "readouts/Readouts.h"
#include "ui/NumberField.h"
#include "ui/Pointer.h"
#include "ui/Theme.h"

namespace {

constexpr int ChartBackground = Black;
constexpr int MessageColour = Yellow;


// The chart area, both buttons included, that UPDATE / SMITH clears.
constexpr int ChartLeft = 201, ChartTop = 49, ChartRight = 639, ChartBottom = 479;

Element& selectedRecord(const MainScreenState& s) { return circuit.elements[s.selectedElement]; }

ElementKind selectedKind(const MainScreenState& s) { return elementKind(selectedRecord(s).kindFlags); }

bool isLineKind(ElementKind kind) { return kind == TxOpen || kind == TxShrt || kind == TxLine; }

// ---------------------------------------------------------------------------------------------
// The five stepped fields: which digit a step changes, how far that digit may move, and where
// its red marker and the click areas left and right of it lie.

enum StepField { FirstField, SecondField, ZoField, QField, RlField, StepFieldCount, NoStepField = StepFieldCount };

struct StepFieldInfo {
    double MainScreenState::*step;
    int16_t MainScreenState::*digit;
    int leastDigit, greatestDigit;  // indices of StepSizes
    const int16_t* markerX;
    void (*mark)(int x);
    int left, right, top, bottom;  // the click area that the marker divides, inclusive
};

constexpr StepFieldInfo StepFields[] = {
    {&MainScreenState::firstStep, &MainScreenState::firstStepDigit, FirstDigitRange.least, FirstDigitRange.greatest, firstMarkerX, markFirstStep, 68, 118, 2, 31},
    {&MainScreenState::secondStep, &MainScreenState::secondStepDigit, SecondDigitRange.least, SecondDigitRange.greatest, secondMarkerX, markSecondStep, 137, 194, 2, 31},
    {&MainScreenState::zoStep, &MainScreenState::zoStepDigit, ZoDigitRange.least, ZoDigitRange.greatest, zoMarkerX, markZoStep, 383, 438, 2, 31},
    {&MainScreenState::qStep, &MainScreenState::qStepDigit, QDigitRange.least, QDigitRange.greatest, qMarkerX, markQStep, 207, 252, 2, 31},
    {&MainScreenState::rlStep, &MainScreenState::rlStepDigit, RlDigitRange.least, RlDigitRange.greatest, rlMarkerX, markRlStep, 101, 183, 279, 309},
};
static_assert(std::size(StepFields) == StepFieldCount);

int digitIndex(const MainScreenState& s, StepField f) {
    const StepFieldInfo& info = StepFields[f];
    return std::clamp<int>(s.*info.digit, info.leastDigit, info.greatestDigit);
}

void markStep(const MainScreenState& s, StepField f) { StepFields[f].mark(StepFields[f].markerX[digitIndex(s, f)]); }

// ---------------------------------------------------------------------------------------------
// The tunable values: the field whose step moves them, the unit of that step, the limits every
// change is clamped to, the readout that shows them, and what follows the readout.

enum Quantity {
    Capacitance,
    LineImpedance,
    Inductance,
    ElectricalLength,
    QualityFactor,
    ReferenceImpedance,
    ReturnLossTarget,
    QuantityCount
};

void renormaliseChart(MainScreenState& s) {
    // The terminations are renormalised to the new ZO; the chart is drawn again without traces.
    analyseCircuit();
    refreshChart(s.qValue, s.returnLossTarget, s.frequencyIndex, s.continuousStep);
}

void restartGraph(MainScreenState& s) {
    // A new target changes what every earlier curve meant: one curve with the new line.
    graphCycle = 0;
    drawReturnLossGraph(s.returnLossTarget);
}

struct QuantityInfo {
    StepField field;
    double unit;  // a step of 1 moves the value by this much
    double least, greatest;
    double& (*value)(MainScreenState&);
    void (*show)(const MainScreenState&);
    void (*after)(MainScreenState&);  // a Q, ZO or RL command's further redraw; nullptr for none
};

constexpr QuantityInfo Quantities[] = {
    {FirstField, Picofarad, CapacitanceRange.least, CapacitanceRange.greatest,
     [](MainScreenState& s) -> double& { return selectedRecord(s).capacitance; },
     [](const MainScreenState& s) { showCapacitance(selectedRecord(s).capacitance); }, nullptr},
    {FirstField, 1, LineImpedanceRange.least, LineImpedanceRange.greatest,
     [](MainScreenState& s) -> double& { return selectedRecord(s).lineImpedance; },
     [](const MainScreenState& s) { showLineImpedance(selectedRecord(s).lineImpedance); }, nullptr},
    {SecondField, Nanohenry, InductanceRange.least, InductanceRange.greatest,
     [](MainScreenState& s) -> double& { return selectedRecord(s).inductance; },
     [](const MainScreenState& s) { showInductance(selectedRecord(s).inductance); }, nullptr},
    {SecondField, 1, ElectricalLengthRange.least, ElectricalLengthRange.greatest,
     [](MainScreenState& s) -> double& { return selectedRecord(s).electricalLength; },
     [](const MainScreenState& s) { showLineLength(selectedRecord(s).electricalLength); }, nullptr},
    {QField, 1, 0, 99,
     [](MainScreenState& s) -> double& { return s.qValue; },
     [](const MainScreenState& s) { drawQOverlay(s.qValue); }, nullptr},
    {ZoField, 1, 0.01, 999,
     [](MainScreenState&) -> double& { return circuit.referenceImpedance; },
     [](const MainScreenState&) { showReferenceImpedance(); }, renormaliseChart},
    {RlField, 1, -99, 0,
     [](MainScreenState& s) -> double& { return s.returnLossTarget; },
     [](const MainScreenState& s) { drawReturnLossOverlay(s.returnLossTarget, s.frequencyIndex); }, restartGraph},
};
static_assert(std::size(Quantities) == QuantityCount);

void stepQuantity(MainScreenState& s, Quantity q, int direction) {
    const QuantityInfo& info = Quantities[q];
    double& value = info.value(s);
    value = std::clamp(value + direction * (s.*StepFields[info.field].step) * info.unit, info.least, info.greatest);
}

// ---------------------------------------------------------------------------------------------
// Tuning the selected element.

Quantity elementQuantity(StepField field, ElementKind kind) {
    if (field == FirstField) return isLineKind(kind) ? LineImpedance : Capacitance;
    return isLineKind(kind) ? ElectricalLength : Inductance;
}

// A stepped line gets the strip that gives its new Zo, and the physical length of its new
// electrical length. Without a board (none entered) there is no strip to recompute. Answers
// false when no strip reaches the Zo.
bool recalculateLine(const MainScreenState& s) {
    if (!(circuit.board.relativePermittivity > 0)) return true;
    return synthesiseMicrostrip(s.selectedElement);
}

// CONT repeats a step while the left button alone stays down. The window backend shows each
// step's picture before the read answers, so holding the button steps once per frame. In STEP
// mode the pointer is not read: a read takes a quick click made during the redraw, which then
// belongs to the next pass.
bool keepStepping(const MainScreenState& s) {
    if (!pointerPresent || s.continuousStep != 1) return false;
    return readPointer().buttons == 1;
}

void stepElementValue(MainScreenState& s, StepField field, int direction) {
    const ElementKind kind = selectedKind(s);
    const Quantity q = elementQuantity(field, kind);
    do {
        stepQuantity(s, q, direction);
        if (isLineKind(kind)) {
            const bool reached = recalculateLine(s);
            // The search leaves the impedance its strip gives: a hair off the stepped target
            // when reached, possibly far off when not. Shown as stored, as the analysis and the
            // listing take it. Both boxes are shown, so that once a strip is found again after
            // the out-of-range message, neither keeps a piece of it.
            Quantities[LineImpedance].show(s);
            Quantities[ElectricalLength].show(s);
            // The message lies over the value boxes: drawn after them, it reads whole.
            if (!reached) showOutOfRange();
        } else {
            Quantities[q].show(s);
        }
        analyseCircuit();
        drawTraces(s.connectNodes, s.connectFreqs, s.lastNodeOnly, s.frequencyIndex);
        drawReturnLossGraph(s.returnLossTarget);
        showNodeTable(s.selectedNode);
        loopStepping(s);
    } while (keepStepping(s));
}

void stepSetting(MainScreenState& s, Quantity q, int direction) {
    stepQuantity(s, q, direction);
    Quantities[q].show(s);
    if (Quantities[q].after) Quantities[q].after(s);
}

// ---------------------------------------------------------------------------------------------
// The view commands.

void selectElement(MainScreenState& s, int direction) {
    s.selectedElement = int16_t(std::clamp(s.selectedElement + direction, 1, int(circuit.elementCount)));
    showElement(s.selectedElement);
    markElementSteps(s);
}

void selectFrequency(MainScreenState& s, int direction) {
    s.frequencyIndex = int16_t(std::clamp(s.frequencyIndex + direction, 0, std::max(0, circuit.frequencyCount - 1)));
    showFrequency(s.frequencyIndex);
    drawReturnLossCircle(s.returnLossTarget, s.frequencyIndex);
}

// Nodes hidden from the chart are passed over; the load and the last node are always shown,
// and the ends stop the search whatever the flags say.
void selectNode(MainScreenState& s, int direction) {
    const int last = circuit.elementCount;
    int node = std::clamp<int>(s.selectedNode, 0, last);
    do node = std::clamp(node + direction, 0, last);
    while (!circuit.traceFlags[node] && node != 0 && node != last);
    s.selectedNode = int16_t(node);
    showNode(s.selectedNode);
    showNodeTable(s.selectedNode);
}

void toggleSwitch(MainScreenState& s, int16_t MainScreenState::*flag, void (*show)(int)) {
    s.*flag = int16_t(!(s.*flag));
    show(s.*flag);
    refreshChart(s.qValue, s.returnLossTarget, s.frequencyIndex, s.continuousStep);
}

void moveStepDigit(MainScreenState& s, StepField f, int direction) {
    const StepFieldInfo& info = StepFields[f];
    const int digit = std::clamp(digitIndex(s, f) + direction, info.leastDigit, info.greatestDigit);
    s.*info.digit = int16_t(digit);
    info.mark(info.markerX[digit]);
    s.*info.step = StepSizes[digit];
}

// ---------------------------------------------------------------------------------------------
// The command table, tested top to bottom; the first row whose rectangle holds the position or
// whose keys hold the key, and whose condition holds, runs.

constexpr CommandRect NoRect{0, 0, -1, -1};

// The arrow boxes' insides: the upper box steps up, the lower one down. Boxes at the top edge
// of the screen are hit from row 2 on.
constexpr int TopStripFirstRow = 2;
constexpr CommandRect upperArrow(ArrowPairIndex pair) {
    const ArrowAnchor a = ArrowPairs[pair];
    return {a.x + 1, std::max(a.y + 1, TopStripFirstRow), a.x + ArrowBoxSize - 1, a.y + ArrowBoxSize - 1};
}
constexpr CommandRect lowerArrow(ArrowPairIndex pair) {
    const ArrowAnchor a = ArrowPairs[pair];
    return {a.x + 1, a.y + ArrowBoxSize + 1, a.x + ArrowBoxSize - 1, a.y + 2 * ArrowBoxSize - 1};
}
constexpr CommandRect inside(ScreenBox box) { return {box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}; }

// The STEP / CONT button is hit from its inside down to y 204, well below the button.
constexpr int StepModeAreaBottom = 204;
constexpr CommandRect StepModeArea{inside(StepModeButtonBox).left, inside(StepModeButtonBox).top,
                                   inside(StepModeButtonBox).right, StepModeAreaBottom};

// The Y/N indicators of the three switches; the top one, at the screen's edge, from row 2 on.
constexpr CommandRect switchIndicator(int row) {
    const ScreenBox b = SwitchBoxes[row];
    return {b.left, std::max<int>(b.top, TopStripFirstRow), b.right, b.bottom};
}
constexpr int Left = -1, Right = +1;

struct CommandRow {
    const char* name;
    const char* keys;  // "" for a row that only a click reaches
    CommandRect rect;
    StepField digitField;  // rows of a step digit: the rectangle lies left or right of its marker
    int digitSide;
    bool (*condition)(const MainScreenState&);  // nullptr: always
    void (*action)(MainScreenState&);
};

bool anyElement(const MainScreenState& s) { return hasSelectedElement(s); }
bool notInductor(const MainScreenState& s) { return hasSelectedElement(s) && selectedKind(s) != Ind; }
bool notCapacitor(const MainScreenState& s) { return hasSelectedElement(s) && selectedKind(s) != Cap; }
bool printerAnswered(const MainScreenState& s) { return s.printerReady != 0; }

constexpr CommandRow CommandTable[] = {
    {"next element", "E", upperArrow(ElementArrows), NoStepField, 0, anyElement, [](MainScreenState& s) { selectElement(s, +1); }},
    {"previous element", "e", lowerArrow(ElementArrows), NoStepField, 0, anyElement, [](MainScreenState& s) { selectElement(s, -1); }},
    {"first value up", "!", upperArrow(FirstValueArrows), NoStepField, 0, notInductor, [](MainScreenState& s) { stepElementValue(s, FirstField, +1); }},
    {"first value down", "1", lowerArrow(FirstValueArrows), NoStepField, 0, notInductor, [](MainScreenState& s) { stepElementValue(s, FirstField, -1); }},
    {"second value up", "@", upperArrow(SecondValueArrows), NoStepField, 0, notCapacitor, [](MainScreenState& s) { stepElementValue(s, SecondField, +1); }},
    {"second value down", "2", lowerArrow(SecondValueArrows), NoStepField, 0, notCapacitor, [](MainScreenState& s) { stepElementValue(s, SecondField, -1); }},
    {"Q up", "Q", upperArrow(QArrows), NoStepField, 0, nullptr, [](MainScreenState& s) { stepSetting(s, QualityFactor, +1); }},
    {"Q down", "q", lowerArrow(QArrows), NoStepField, 0, nullptr, [](MainScreenState& s) { stepSetting(s, QualityFactor, -1); }},
    {"ZO up", "Z", upperArrow(ZoArrows), NoStepField, 0, nullptr, [](MainScreenState& s) { stepSetting(s, ReferenceImpedance, +1); }},
    {"ZO down", "z", lowerArrow(ZoArrows), NoStepField, 0, nullptr, [](MainScreenState& s) { stepSetting(s, ReferenceImpedance, -1); }},
    {"return-loss target up", "R", upperArrow(ReturnLossArrows), NoStepField, 0, nullptr, [](MainScreenState& s) { stepSetting(s, ReturnLossTarget, +1); }},
    {"return-loss target down", "r", lowerArrow(ReturnLossArrows), NoStepField, 0, nullptr, [](MainScreenState& s) { stepSetting(s, ReturnLossTarget, -1); }},
    {"update chart", "Uu", inside(UpdateButtonBox), NoStepField, 0, nullptr,
     [](MainScreenState& s) { refreshChart(s.qValue, s.returnLossTarget, s.frequencyIndex, s.continuousStep); }},
    {"next frequency", "F", upperArrow(FrequencyArrows), NoStepField, 0, nullptr, [](MainScreenState& s) { selectFrequency(s, +1); }},
    {"previous frequency", "f", lowerArrow(FrequencyArrows), NoStepField, 0, nullptr, [](MainScreenState& s) { selectFrequency(s, -1); }},
    {"next shown node", "N", upperArrow(NodeArrows), NoStepField, 0, nullptr, [](MainScreenState& s) { selectNode(s, +1); }},
    {"previous shown node", "n", lowerArrow(NodeArrows), NoStepField, 0, nullptr, [](MainScreenState& s) { selectNode(s, -1); }},
    {"connect nodes", "9", switchIndicator(0), NoStepField, 0, nullptr,
     [](MainScreenState& s) { toggleSwitch(s, &MainScreenState::connectNodes, showConnectNodes); }},
    {"connect frequencies", "6", switchIndicator(1), NoStepField, 0, nullptr,
     [](MainScreenState& s) { toggleSwitch(s, &MainScreenState::connectFreqs, showConnectFreqs); }},
    {"last node only", "3", switchIndicator(2), NoStepField, 0, nullptr,
     [](MainScreenState& s) { toggleSwitch(s, &MainScreenState::lastNodeOnly, showLastNodeOnly); }},
    {"step or continuous", "SsCc", StepModeArea, NoStepField, 0, nullptr,
     [](MainScreenState& s) { s.continuousStep = int16_t(!s.continuousStep); showStepMode(s.continuousStep); }},
    {"first step digit left", "", NoRect, FirstField, Left, nullptr, [](MainScreenState& s) { moveStepDigit(s, FirstField, -1); }},
    {"first step digit right", "", NoRect, FirstField, Right, nullptr, [](MainScreenState& s) { moveStepDigit(s, FirstField, +1); }},
    {"second step digit left", "", NoRect, SecondField, Left, nullptr, [](MainScreenState& s) { moveStepDigit(s, SecondField, -1); }},
    {"second step digit right", "", NoRect, SecondField, Right, nullptr, [](MainScreenState& s) { moveStepDigit(s, SecondField, +1); }},
    {"ZO step digit left", "", NoRect, ZoField, Left, nullptr, [](MainScreenState& s) { moveStepDigit(s, ZoField, -1); }},
    {"ZO step digit right", "", NoRect, ZoField, Right, nullptr, [](MainScreenState& s) { moveStepDigit(s, ZoField, +1); }},
    {"Q step digit left", "", NoRect, QField, Left, nullptr, [](MainScreenState& s) { moveStepDigit(s, QField, -1); }},
    {"Q step digit right", "", NoRect, QField, Right, nullptr, [](MainScreenState& s) { moveStepDigit(s, QField, +1); }},
    {"RL step digit left", "", NoRect, RlField, Left, nullptr, [](MainScreenState& s) { moveStepDigit(s, RlField, -1); }},
    {"RL step digit right", "", NoRect, RlField, Right, nullptr, [](MainScreenState& s) { moveStepDigit(s, RlField, +1); }},
    {"print circuit", "P", NoRect, NoStepField, 0, printerAnswered, [](MainScreenState& s) { printCircuit(s); }},
};
static_assert(std::size(CommandTable) == CommandRowCount);

// Key code 0 (a click) matches no row: a row without keys has none to compare.
bool keyMatches(const char* keys, int key) {
    return key > 0 && key < 256 && std::string_view(keys).find(char(key)) != std::string_view::npos;
}

}  // namespace

bool hasSelectedElement(const MainScreenState& s) {
    return circuit.elementCount > 0 && s.selectedElement >= 1 && s.selectedElement <= circuit.elementCount;
}

void markElementSteps(const MainScreenState& s) {
    if (!hasSelectedElement(s)) return;
    if (selectedKind(s) != Ind) markStep(s, FirstField);
    if (selectedKind(s) != Cap) markStep(s, SecondField);
}

void showOutOfRange() {
    clearPromptArea();
    setColour(MessageColour);
    selectFont(TextFont);
    drawTextAt(16, 10, "*** Out of RANGE ***     Zo too high or low! ");
}

const char* commandName(int row) { return row >= 0 && row < CommandRowCount ? CommandTable[row].name : "none"; }

CommandRect commandRect(int row, const MainScreenState& s) {
    const CommandRow& command = CommandTable[row];
    if (command.digitField == NoStepField) return command.rect;
    const StepFieldInfo& info = StepFields[command.digitField];
    const int marker = info.markerX[digitIndex(s, command.digitField)];
    if (command.digitSide == Left) return {info.left, info.top, marker - 1, info.bottom};
    return {marker + 1, info.top, info.right, info.bottom};
}

int matchingCommand(const MainScreenState& s, int x, int y, int key) {
    for (int row = 0; row < CommandRowCount; ++row) {
        const CommandRow& command = CommandTable[row];
        if (command.condition && !command.condition(s)) continue;
        if (commandRect(row, s).contains(x, y) || keyMatches(command.keys, key)) return row;
    }
    return -1;
}

void dispatchCommand(MainScreenState& s, int x, int y, int key) {
    const int row = matchingCommand(s, x, y, key);
    if (row >= 0) CommandTable[row].action(s);
}

void refreshChart(double qValue, double returnLossTarget, int frequencyIndex, int continuousStep) {
    setColour(ChartBackground);
    drawRectangle(true, ChartLeft, ChartTop, ChartRight, ChartBottom);
    drawUpdateButton();
    showStepMode(continuousStep);
    drawSmithGrid();
    drawReturnLossOverlay(returnLossTarget, frequencyIndex);
    drawQOverlay(qValue);
    graphCycle = 0;
    drawReturnLossGraph(returnLossTarget);
}
