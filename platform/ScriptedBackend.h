// The scripted stand-in for tests: no window; keys and pointer states come from a script.
//
// A script is a list of steps. Keys are handed out when the program tests for a waiting key;
// pointer steps are taken one per pointer read, and the pointer stays in the state of the last
// step taken. A key test while the next step is a pointer step answers false, unless there is
// no pointer (its steps are then skipped). When the program keeps polling without taking a step
// (past the end of its script, or never reading the pointer that the next step needs) it is
// stuck waiting: the backend throws ScriptExhausted, which the session helpers report as a
// test failure.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Backend.h"
#include "platform/Printer.h"

struct ScriptExhausted : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct ScriptStep {
    enum Kind { Key, Pointer, FocusLoss, WindowClose } kind = Key;
    int code = 0;     // Key
    int buttons = 0;  // Pointer
    int x = 0;
    int y = 0;
};

class Script {
public:
    Script& key(int code);
    Script& keys(const std::string& text);  // one key per character
    Script& extended(int scanCode);         // 0, then the scan code
    Script& enter() { return key(KeyEnter); }
    Script& escape() { return key(KeyEscape); }
    Script& pointer(int buttons, int x, int y);     // one pointer read in this state
    Script& hold(int buttons, int x, int y, int reads);
    Script& click(int x, int y);        // left down, then up
    Script& rightClick(int x, int y);
    Script& chord(int x, int y);        // both buttons down, then up
    // The window loses the focus: taken by a pointer read, which from then on answers no
    // buttons at the same place, as the window backend does.
    Script& focusLoss();
    // The user closes the window: the next poll of the keyboard or the pointer ends the program
    // with status 0, as the window backend does.
    Script& windowClose();
    const std::vector<ScriptStep>& steps() const { return steps_; }

private:
    Script& add(const ScriptStep& step);
    std::vector<ScriptStep> steps_;
};

struct ScriptedOptions {
    bool display = true;         // queryAdapter answers this
    bool pointer = true;         // the pointer driver answers reset
    uint8_t printerStatus = PrinterSelected;
    uint8_t jobStatus = PrinterSelected;  // what the end of a job answers: 0 when the job is refused
    int idlePollLimit = 10000;   // polls that take no step before giving up
    // For the session helpers (tests/support): the test expects the script to run out, and
    // the keys the console prompt reads.
    bool expectExhausted = false;
    std::string consoleInput;
    // Bytes the printer takes before its status drops to "not selected" (a printer failing in
    // the middle of a listing); -1 for never.
    int printerFailsAfter = -1;
    // Called as each step is handed out, before the program sees it; the steps before it have
    // been handled in full.
    std::function<void(const ScriptStep&)> onStep;
    // Called when the script has run out: appends further steps, or none to let it end.
    std::function<void(Script&)> moreSteps;
};

class ScriptedBackend : public Backend {
public:
    ScriptedBackend(const Script& script, ScriptedOptions options = {});

    bool displayAvailable() override { return options_.display; }
    void openWindow() override { open_ = true; ++windowOpens; }
    void closeWindow() override { open_ = false; }
    bool windowOpen() const override { return open_; }
    void setWindowTitle(const std::string& text) override { title = text; }

    bool keyWaiting() override;
    int readKey() override;

    bool pointerReset() override { return options_.pointer; }
    void pointerShow() override { pointerVisible = true; }
    void pointerHide() override { pointerVisible = false; }
    PointerReading pointerRead() override;
    void pointerHorizontalRange(int least, int greatest) override;
    void pointerVerticalRange(int least, int greatest) override;
    void pointerSpeed(int horizontal, int vertical) override;

    uint8_t printerInitialise() override { ++printerProbes; return printerFailed_ ? 0 : options_.printerStatus; }
    uint8_t printerWrite(char byte) override;
    uint8_t printerEndJob() override {
        ++printJobs;
        jobs.push_back(printed.substr(jobStart_));
        jobStart_ = printed.size();
        return printerFailed_ ? 0 : options_.jobStatus;
    }

    // What tests look at afterwards.
    bool scriptFinished() const { return next_ >= steps_.size(); }
    bool pointerVisible = false;
    std::string title = "zmatch";
    int windowOpens = 0;
    int printerProbes = 0;
    int printJobs = 0;
    std::string printed;
    std::vector<std::string> jobs;  // the bytes of each ended job
    int rangeX[2] = {0, 639};
    int rangeY[2] = {0, 479};
    int speed[2] = {0, 0};

private:
    void idle();  // a poll that found nothing new
    bool takeKeyStep();
    void skipPointerStepsWhenAbsent();
    void clampPointer();
    bool haveStep();              // asks for more steps when the script has run out
    bool nextIs(ScriptStep::Kind kind);  // a step is there, of this kind
    ScriptStep take();            // hands out the next step
    void closeWhenAsked();        // a window close as the next step ends the program

    std::vector<ScriptStep> steps_;
    size_t next_ = 0;
    std::deque<int> keys_;
    PointerReading pointer_;
    ScriptedOptions options_;
    bool open_ = false;
    int idlePolls_ = 0;
    size_t jobStart_ = 0;
    bool printerFailed_ = false;
};
