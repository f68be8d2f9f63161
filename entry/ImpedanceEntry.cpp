/*
 * Runs the impedance entry screen, where the load and source terminations are entered in ohms at
 * up to the maximum number of frequencies. enterImpedances builds the screen, then either shows
 * the stored terminations or takes fresh ones. Fresh ones are typed row by row, or the load comes
 * from the device library and the source is typed. editTable then lets the user change single
 * cells. All of this works on the shared `circuit`: node 0 holds the load and `sourceConjugate`
 * holds the source. The values are shown in ohms during entry and stored back divided by the
 * reference impedance, with the source reactance negated. screenWords and progressMade are kept in
 * step with every value the table takes.
 */
#include "entry/ImpedanceEntry.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <iterator>

#include "entry/DeviceLibrary.h"
#include "entry/TitlePanel.h"
#include "model/Circuit.h"
#include "model/DeviceData.h"
#include "model/ElementModels.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/Program.h"
#include "ui/NumberField.h"
#include "ui/Pointer.h"
#include "ui/ScreenWords.h"
#include "ui/Theme.h"

namespace {
// The keypad and title panel are drawn at this point by buildScreen, and every inputNumber call
// opens its field here, so moving one means moving the other.
constexpr int FieldX = 500;  // the keypad and the number field share this anchor
constexpr int FieldY = 52;

constexpr int QuestionColour = White;
constexpr int HintColour = Yellow;
constexpr int LoadColour = LightGreen;
constexpr int SourceColour = LightCyan;
constexpr int FrameColour = White;
constexpr int NoticeColour = LightBlue;
constexpr int EraseColour = Black;
constexpr int CellMarkColour = White;  // the frame around the table's selected cell

// seriesText caps only large positive values, because a series resistance is never negative.
// parallelText caps on magnitude, because a parallel reactance can be large with either sign.
constexpr double Capped = 99999.0;

// printf into a string of whatever length the value needs.
std::string textf(const char* format, ...) {
    // Two passes: the first vsnprintf only measures. The va_copy is needed because that first pass
    // uses up `args`. A negative length (an encoding error) yields an empty string.
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(length > 0 ? size_t(length) : 0, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return text;
}

void drawAt(int x, int y, const std::string& text) {
    drawTextAt(x, y, text.c_str());
}
void drawRight(int right, int y, const std::string& text) {
    drawTextAt(right - textWidth(text.c_str()), y, text.c_str());
}

int rowY(int i) {
    return 144 + 30 * i;
}

// One side of the table: the load (node 0) or the source.
struct Side {
    // The colour the side's prompts, fields and values are drawn in.
    int colour;
    // Left edge of the "(ser):" and "(par):" labels.
    int labelX;
    // Right edge that resistance values are right-aligned to.
    int rightR;
    // Right edge that reactance values are right-aligned to.
    int rightX;
    bool isLoad;
    // printf formats that take the row's frequency in MHz.
    const char* realQuestion;
    const char* hint;
    const char* imaginaryQuestion;
};

constexpr Side Load{.colour = LoadColour,
                    .labelX = 109,
                    .rightR = 209,
                    .rightX = 277,
                    .isLoad = true,
                    .realQuestion = "Enter the LOAD's REAL component @ %-4.1fMhz",
                    .hint = "(Press ENTER if you want to use a 50 ohm load.) ",
                    .imaginaryQuestion = "Enter the LOAD's IMAGINARY component @ %-4.1fMhz"};
constexpr Side Source{.colour = SourceColour,
                      .labelX = 313,
                      .rightR = 413,
                      .rightX = 481,
                      .isLoad = false,
                      .realQuestion = "Enter the SOURCE's REAL component @ %-4.1fMhz",
                      .hint = "(Press ENTER if you want to use a 50 ohm source.) ",
                      .imaginaryQuestion = "Enter the SOURCE's IMAGINARY component @ %-4.1fMhz"};

// The load is node 0 of the circuit's nodes, and the source is kept in sourceConjugate; both are
// returned by reference so callers write into the circuit directly.
NodeSample& sample(const Side& side, int i) {
    return side.isLoad ? circuit.nodes[0][i] : circuit.sourceConjugate[i];
}

// Uncapped text is used for library loads, which are shown in full %7.2f even when large.
std::string valueText(double value, bool capped) {
    return capped ? seriesText(value) : textf("%7.2f", value);
}

void drawFrequency(int i) {
    setColour(QuestionColour);
    drawRight(73, rowY(i), textf("%6.1f", circuit.frequencies[i]));
}

void drawSeriesResistance(const Side& side, int i, bool capped) {
    setColour(side.colour);
    drawAt(side.labelX, rowY(i), "(ser):");
    drawRight(side.rightR, rowY(i), valueText(sample(side, i).resistance, capped));
}

void drawSeriesReactance(const Side& side, int i, bool capped) {
    setColour(side.colour);
    drawRight(side.rightX, rowY(i), valueText(sample(side, i).reactance, capped));
}

// Sets no colour of its own, so each caller chooses it first: the side's colour normally, as
// drawParallelLine does.
void showParallel(const Side& side, int i) {
    const NodeSample& s = sample(side, i);
    const ParallelForm p = parallelForm(s.resistance, s.reactance);
    drawRight(side.rightR, rowY(i) + 12, parallelText(p.resistance));
    drawRight(side.rightX, rowY(i) + 12, parallelText(p.reactance));
}

void drawParallelLine(const Side& side, int i) {
    setColour(side.colour);
    drawAt(side.labelX, rowY(i) + 12, "(par):");
    showParallel(side, i);
}

// Draws a whole row for both sides in capped form; used when stored values are shown again.
void drawRow(int i) {
    drawFrequency(i);
    for (const Side* side : {&Load, &Source}) {
        drawSeriesResistance(*side, i, true);
        drawSeriesReactance(*side, i, true);
        drawParallelLine(*side, i);
    }
}

// The colour is set before inputNumber so the field and its digits appear in that colour.
void ask(int colour, const char* label, double& value, int m) {
    setColour(colour);
    inputNumber(FieldX, FieldY, label, value, m);
}

void question(int y, const std::string& text) {
    setColour(QuestionColour);
    drawAt(16, y, text);
    askInWords(text);
}

// A hint line below the question, which the words carry after it.
void hint(int y, const std::string& text) {
    setColour(HintColour);
    drawAt(16, y, text);
    // The spoken words repeat screenWords.question with the hint after it.
    askInWords(screenWords.question + " " + text);
}

// The builds of the screen: on entry, and again if the disk prompt took the window away.
void buildScreen() {
    setGraphicsMode();
    selectFont(TextFont);
    drawKeypad(FieldX, FieldY);
    drawTitlePanel(FieldX, FieldY);
    drawEntryLayout();
}

// One key or one click (any button) for the prefix and INPUT/OUTPUT choices.
KeyOrClick waitForChoice() {
    if (pointerPresent) {
        // Keeps the pointer inside the prompt strip, the first frame of drawEntryLayout, where the
        // choice boxes are.
        confinePointer(1, 495, 42, 90);
        showPointer();
    }
    const KeyOrClick choice = waitForKeyOrClick(ClickButtons::Any);
    hidePointer();
    return choice;
}

// Each completed value is kept: the first `frequencies` rows, as far as they are entered.
void progressMade(int frequencies) {
    // Reports how many frequency rows are kept so far, together with the current element count.
    announceProgress({frequencies, true, circuit.elementCount});
    screenWordsChanged();  // the table holds the value now
}

// Resistance, then (unless it was left at 50 ohms) reactance of one termination at row i.
void askTermination(const Side& side, int i, bool capped) {
    const double frequency = circuit.frequencies[i];
    if (side.isLoad) {
        setColour(HintColour);
        drawAt(112, 108, "User Z");
    }
    blankEntryPrompt();
    question(50, textf(side.realQuestion, frequency));
    hint(70, side.hint);
    double resistance = 0.0;
    // The !(>= 0) test also rejects a NaN. A 0, from ENTER, means the stored sample is left as it
    // is, which is the 50-ohm termination the hint offers.
    do {
        ask(side.colour, "R:", resistance, 10);
    } while (!(resistance >= 0.0));
    if (resistance != 0.0) {
        sample(side, i).resistance = resistance;
        drawSeriesResistance(side, i, capped);
        // Confirmed, so kept even if the reactance is never entered.
        progressMade(circuit.frequencyCount);
        blankEntryPrompt();
        question(50, textf(side.imaginaryQuestion, frequency));
        double reactance = 0.0;
        // The reactance takes any sign and is not checked.
        ask(side.colour, "X:", reactance, 10);
        sample(side, i).reactance = reactance;
    } else {
        drawSeriesResistance(side, i, capped);
    }
    drawSeriesReactance(side, i, capped);
    drawParallelLine(side, i);
}

// Frequency i, asked until it is above 0 (the analysis divides by it), stored and shown.
void askFrequency(int i) {
    double frequency = 0.0;
    // Written as !(> 0) so that a NaN is also asked again.
    do {
        ask(QuestionColour, "Freq:", frequency, 5);
    } while (!(frequency > 0.0));
    circuit.frequencies[i] = frequency;
    drawFrequency(i);
}

// All frequencies are asked first, so that both termination passes can show each row's frequency
// in their questions. Then every load is asked, then every source.
void enterTyped(int count) {
    createTerminations(count);
    for (int i = 0; i < count; ++i) {
        blankEntryPrompt();
        question(55, textf("Enter FREQUENCY #%d in Mhz", i + 1));
        askFrequency(i);
        progressMade(i + 1);
    }
    for (int i = 0; i < count; ++i) {
        askTermination(Load, i, true);
        progressMade(count);
    }
    for (int i = 0; i < count; ++i) {
        askTermination(Source, i, true);
        progressMade(count);
    }
}

// The choice boxes of the prefix and INPUT/OUTPUT questions: one row, drawn and hit-tested
// from the same left and right edges (a click counts strictly inside).
constexpr int ChoiceBoxTop = 70, ChoiceBoxBottom = 84;
// Only x is tested. The pointer is confined to the prompt strip, so a click beside a box's column
// anywhere in the strip still counts. For example, prefixBox(0) spans 55..69 and accepts clicks at
// x 56 to 68.
struct ChoiceBox {
    int left, right;
    bool holds(int x) const { return left < x && x < right; }
    void draw() const { drawRectangle(false, left, ChoiceBoxTop, right, ChoiceBoxBottom); }
};

constexpr int PrefixCount = int(std::size(DevicePrefixes));
constexpr int PrefixTextX[] = {31, 89, 163, 229};
static_assert(std::size(PrefixTextX) == PrefixCount);
// Boxes are 14 pixels wide and 66 apart; k = 2 gives 187..201.
constexpr ChoiceBox prefixBox(int k) {
    return {55 + 66 * k, 69 + 66 * k};
}

// Returns a 0-based index into DevicePrefixes. Keys '1' up to the prefix count pick directly. Any
// other key, or a click outside every box, draws the question again.
int choosePrefix() {
    for (;;) {
        blankEntryPrompt();
        question(55, "Select the appropriate prefix for the desired RF device:");
        setColour(HintColour);
        std::string choices = screenWords.question;
        for (int k = 0; k < PrefixCount; ++k) {
            choices += textf(" %d %s,", k + 1, DevicePrefixes[k]);
            drawTextAt(PrefixTextX[k], 72, DevicePrefixes[k]);
            const char digit[2] = {char('1' + k), '\0'};
            drawTextAt(prefixBox(k).left + 3, 72, digit);
            prefixBox(k).draw();
        }
        // Turns the comma after the last choice into a full stop.
        choices.back() = '.';
        askInWords(choices);
        const KeyOrClick choice = waitForChoice();
        if (choice.isKey) {
            if (!choice.key.extended && choice.key.code >= '1' && choice.key.code < '1' + PrefixCount)
                return choice.key.code - '1';
            continue;
        }
        for (int k = 0; k < PrefixCount; ++k)
            if (prefixBox(k).holds(choice.click.x)) return k;
    }
}

constexpr ChoiceBox InputBox{63, 77}, OutputBox{153, 167};

char chooseInputOrOutput() {
    for (;;) {
        blankEntryPrompt();
        question(55, "Select the INPUT or OUTPUT impedance as the LOAD impedance:");
        setColour(HintColour);
        drawTextAt(15, 72, "INPUT");
        drawTextAt(89, 72, "OUTPUT");
        InputBox.draw();
        OutputBox.draw();
        drawTextAt(68, 72, "I");
        drawTextAt(156, 72, "O");
        askInWords(screenWords.question + " I INPUT, O OUTPUT.");
        const KeyOrClick choice = waitForChoice();
        if (choice.isKey) {
            const int code = choice.key.code;
            // Folds lower case by hand, so 'i' and 'o' count like 'I' and 'O'.
            const int upper = code >= 'a' && code <= 'z' ? code - 'a' + 'A' : code;
            if (!choice.key.extended && (upper == 'I' || upper == 'O')) return char(upper);
            continue;
        }
        if (InputBox.holds(choice.click.x)) return 'I';
        if (OutputBox.holds(choice.click.x)) return 'O';
    }
}

// Any result other than DeviceLoaded starts again from the prefix question, because the library
// has already shown why. After a load, the library's load values are drawn uncapped. Fresh source
// terminations are then created and asked at the device's frequencies.
void enterFromLibrary() {
    for (;;) {
        const char* prefix = DevicePrefixes[choosePrefix()];
        double number = 0.0;
        do {
            ask(HintColour, prefix, number, DeviceNumberDigits);
        } while (!(number > 0.0));
        // The number is rounded before it is appended, so 12.6 typed after a prefix gives that
        // prefix followed by "13".
        const std::string name = prefix + textf("%.0f", std::round(number));
        const char choice = chooseInputOrOutput();
        const int result = lookUpDevice(name.c_str(), choice);
        // The drive-not-ready prompt closes the window; bring the screen back for what follows,
        // whether the device was then loaded or refused.
        if (diskErrorSeen) {
            diskErrorSeen = false;
            buildScreen();
        }
        if (result != DeviceLoaded) continue;
        for (int i = 0; i < circuit.frequencyCount; ++i) {
            drawFrequency(i);
            setColour(QuestionColour);
            drawAt(112, 108, name + ":");
            drawSeriesResistance(Load, i, false);
            drawSeriesReactance(Load, i, false);
            drawParallelLine(Load, i);
        }
        createSource(circuit.frequencyCount);
        progressMade(circuit.frequencyCount);
        for (int i = 0; i < circuit.frequencyCount; ++i) {
            askTermination(Source, i, false);
            progressMade(circuit.frequencyCount);
        }
        return;
    }
}

void freshEntry() {
    // Terminations left from an earlier entry are dropped before new ones are created.
    if (circuit.frequencyCount > 0) discardTerminations();
    blankEntryPrompt();
    question(55, "At how many FREQUENCIES will you be entering data? (MAX: 11)");
    hint(70, "(Press ENTER if you prefer to specify an ZPT device)");
    double count = 0.0;
    do {
        ask(HintColour, "Number:", count, 2);
    } while (!(count >= 0.0 && count <= MaxFrequencies));
    if (count == 0.0)
        enterFromLibrary();
    else
        enterTyped(int(count));
}

// Turns the stored normalised values back into ohms in place, negating the source reactance
// because the source is kept conjugated. With zref 50, a stored source 1.0 + j0.4 is shown as 50 -
// j20. storeNormalised must undo this before the values are used again.
void showStoredValues() {
    const double zref = circuit.referenceImpedance;
    for (int i = 0; i < circuit.frequencyCount; ++i) {
        NodeSample& load = circuit.nodes[0][i];
        NodeSample& source = circuit.sourceConjugate[i];
        load.resistance *= zref;
        load.reactance *= zref;
        source.resistance *= zref;
        source.reactance *= -zref;
        drawRow(i);
    }
}

// The exact inverse of showStoredValues; it runs on every way out of editTable.
void storeNormalised() {
    const double zref = circuit.referenceImpedance;
    for (int i = 0; i < circuit.frequencyCount; ++i) {
        NodeSample& load = circuit.nodes[0][i];
        NodeSample& source = circuit.sourceConjugate[i];
        load.resistance /= zref;
        load.reactance /= zref;
        source.resistance /= zref;
        source.reactance = -source.reactance / zref;
    }
}

// The table's editable cells: frequency, load R, load X, source R, source X.
constexpr int CellOffsets[] = {0, 136, 204, 340, 408};
constexpr int CellColumns = int(std::size(CellOffsets));
constexpr int CellWidth = 64;
constexpr int CellHeight = 12;
int cellLeft(int column) {
    return 10 + CellOffsets[column];
}

void markCell(int column, int row, int colour) {
    setColour(colour);
    drawRectangle(false, cellLeft(column), rowY(row), cellLeft(column) + CellWidth, rowY(row) + CellHeight);
}

// The cell's inside is blanked before its field is read. Unlike askTermination, a cell's
// resistance must be above 0, since no 50-ohm default is offered here.
void editCell(int column, int i) {
    const int left = cellLeft(column);
    const int y = rowY(i);
    setColour(EraseColour);
    drawRectangle(true, left + 1, y + 1, left + 62, y + 10);
    if (column == 0) {
        askFrequency(i);
        progressMade(circuit.frequencyCount);
        return;
    }
    const Side& side = column <= 2 ? Load : Source;
    NodeSample& s = sample(side, i);
    if (column == 1 || column == 3) {
        double resistance = 0.0;
        do {
            ask(side.colour, "R:", resistance, 10);
        } while (!(resistance > 0.0));
        s.resistance = resistance;
        drawSeriesResistance(side, i, true);
    } else {
        double reactance = 0.0;
        ask(side.colour, "X:", reactance, 10);
        s.reactance = reactance;
        drawSeriesReactance(side, i, true);
    }
    setColour(EraseColour);
    // Blanks only the parallel values, from rightR - 62 (147 for the load) to rightX, so the
    // "(par):" label stays; showParallel then draws them again.
    drawRectangle(true, side.rightR - 62, y + 13, side.rightX, y + 24);
    setColour(side.colour);
    showParallel(side, i);
    progressMade(circuit.frequencyCount);
}

// The selection frame leaves (column, row) for (toColumn, toRow).
void moveMark(int& column, int& row, int toColumn, int toRow) {
    // The old frame is erased before the new one is drawn. The first call, with both cells (0, 0),
    // erases and draws the same cell.
    markCell(column, row, EraseColour);
    column = toColumn;
    row = toRow;
    markCell(column, row, CellMarkColour);
    screenWords.cellColumn = column;
    screenWords.cellRow = row;
    screenWordsChanged();
}

// The cell strictly inside whose rectangle (x, y) lies.
bool cellAt(int x, int y, int rows, int& column, int& row) {
    // The out-parameters are meaningful only when true is returned.
    for (row = 0; row < rows; ++row)
        for (column = 0; column < CellColumns; ++column) {
            const int left = cellLeft(column), top = rowY(row);
            if (left < x && x < left + CellWidth && top < y && y < top + CellHeight) return true;
        }
    return false;
}

// Until ESC, the right button or "X"; answers whether it was "X".
bool editTable() {
    const int rows = circuit.frequencyCount;
    int column = 0;
    int row = 0;
    moveMark(column, row, 0, 0);
    blankEntryPrompt();
    setColour(HintColour);
    drawTextAt(16, 50, "(Please press RIGHT mouse button or ESC when done)");
    drawTextAt(16, 70, "To change a value: Select using left/right arrows. Press 'E' to edit.");
    askInWords("(Please press RIGHT mouse button or ESC when done) To change a value: Select using left/right "
               "arrows. Press 'E' to edit.");
    drawTextAt(512, 24, "          ");
    for (;;) {
        if (pointerPresent) {
            showPointer();
            confinePointer(0, 500, 0, 479);
        }
        const auto [isKey, key, click] = waitForKeyOrClick(ClickButtons::LeftOrRight);
        hidePointer();

        if (!isKey) {
            // Button value 2 is the right button, which ends editing like ESC.
            if (click.buttons == 2) return false;
            int c = 0, r = 0;
            if (cellAt(click.x, click.y, rows, c, r)) {
                moveMark(column, row, c, r);
                editCell(column, row);
            }
            continue;
        }
        if (key.extended) {
            int newColumn = column, newRow = row;
            switch (key.code) {
                case ScanDown:
                    newRow = row + 1 < rows ? row + 1 : row;
                    break;
                case ScanUp:
                    newRow = row > 0 ? row - 1 : 0;
                    break;
                case ScanRight:
                    newColumn = column < CellColumns - 1 ? column + 1 : CellColumns - 1;
                    break;
                case ScanLeft:
                    newColumn = column > 0 ? column - 1 : 0;
                    break;
                default:
                    continue;
            }
            moveMark(column, row, newColumn, newRow);
            continue;
        }
        switch (key.code) {
            case 'E':
            case 'e':
                editCell(column, row);
                break;
            case 'X':
                return true;
            case KeyEscape:
                return false;
            default:
                break;
        }
    }
}
}  // namespace

std::string seriesText(double value) {
    // Results are at most about seven characters wide, so they fit the right-aligned columns.
    return value > Capped ? ">99999" : textf("%7.2f", value);
}
std::string parallelText(double value) {
    return std::fabs(value) > Capped ? ">99999" : textf("%7.2f", value);
}

void showLoadParallel(int i) {
    showParallel(Load, i);
}
void showSourceParallel(int i) {
    showParallel(Source, i);
}

void drawEntryLayout() {
    struct Frame {
        int x1, y1, x2, y2;
    };
    // The prompt strip, then the frequency, load and source columns of the table.
    static constexpr Frame Frames[] = {
        {1, 42, 495, 90}, {1, 92, 87, 477}, {89, 92, 292, 477}, {294, 92, 495, 477}};
    struct Caption {
        int colour, x, y;
        const char* text;
    };
    static constexpr Caption Captions[] = {
        {QuestionColour, 160, 24, "IMPEDANCE ENTRY SCREEN"},
        {QuestionColour, 27, 108, "FREQ"},
        {QuestionColour, 27, 120, "(MHz)"},
        {LoadColour, 170, 96, "LOAD IMPEDANCE"},
        {LoadColour, 224, 108, "Zin"},
        {LoadColour, 183, 120, "Re"},
        {LoadColour, 251, 120, "Im"},
        {SourceColour, 350, 96, "SOURCE IMPEDANCE"},
        {SourceColour, 424, 108, "Zol"},
        {SourceColour, 387, 120, "Re"},
        {SourceColour, 455, 120, "Im"},
    };
    static constexpr const char* Notices[] = {
        "zmatch - impedance-matching networks for RF, on a Smith chart",
        "Free to use and change; it comes with no warranty.",
    };

    setColour(FrameColour);
    for (const Frame& f : Frames) drawRectangle(false, f.x1, f.y1, f.x2, f.y2);
    setColour(NoticeColour);
    selectFont(NoticeFont);
    drawTextAt(1, 0, Notices[0]);
    drawTextAt(1, 10, Notices[1]);
    selectFont(TextFont);
    for (const Caption& c : Captions) {
        setColour(c.colour);
        drawTextAt(c.x, c.y, c.text);
    }
}

// A one-shot request to show the current terminations instead of asking afresh. It is cleared on
// each entry, and it counts only when frequencies exist.
bool keepStoredTerminations = false;

void enterImpedances() {
    screenWords = {};
    screenWords.screen = WordedScreen::Entry;
    screenWordsChanged();
    // However the screen is left, the words no longer describe it.
    struct Leaving {
        // Runs when enterImpedances returns, so the next screen starts with empty words.
        ~Leaving() {
            screenWords = {};
            screenWordsChanged();
        }
    } leaving;
    buildScreen();
    // A circuit with elements always keeps its terminations; otherwise they are kept only on
    // request.
    const bool stored = circuit.elementCount > 0 || (keepStoredTerminations && circuit.frequencyCount > 0);
    keepStoredTerminations = false;
    if (stored)
        showStoredValues();
    else
        freshEntry();

    const bool quit = editTable();
    // Runs before a quit as well, so the stored values are normalised whichever way the table was
    // left.
    storeNormalised();
    if (quit) {
        releaseElements();
        restoreStartupMode();
        endProgram(0);
    }
    hidePointer();
}
