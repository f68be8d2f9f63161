/*
 * Scripts are built by chained calls that append steps. ScriptedBackend walks a copy of those
 * steps with the index next_, and when the steps run out it asks moreSteps for more. Key polls
 * move key steps into keys_, and pointer reads take pointer and focus-loss steps. A WindowClose
 * step reached at a poll ends the program through endProgram. Polls that take no step are counted,
 * and past idlePollLimit they throw ScriptExhausted; printer bytes pile up in printed and are cut
 * into jobs at each job end.
 */
#include "platform/ScriptedBackend.h"

#include <algorithm>

#include "platform/Program.h"

Script& Script::add(const ScriptStep& step) {
    steps_.push_back(step);
    return *this;
}

Script& Script::key(int code) { return add({.kind = ScriptStep::Key, .code = code}); }

Script& Script::keys(const std::string& text) {
    // The cast makes bytes above 0x7F give codes 128 to 255 instead of negative ones.
    for (char c : text) key(static_cast<unsigned char>(c));
    return *this;
}

Script& Script::extended(int scanCode) {
    return key(0).key(scanCode);
}

Script& Script::pointer(int buttons, int x, int y) {
    return add({.kind = ScriptStep::Pointer, .buttons = buttons, .x = x, .y = y});
}

Script& Script::hold(int buttons, int x, int y, int reads) {
    for (int i = 0; i < reads; ++i) pointer(buttons, x, y);
    return *this;
}

Script& Script::click(int x, int y) {
    // Two reads: left button down, then no buttons at the same place.
    return pointer(1, x, y).pointer(0, x, y);
}
Script& Script::rightClick(int x, int y) {
    return pointer(2, x, y).pointer(0, x, y);
}
Script& Script::chord(int x, int y) {
    // Buttons value 3 sets both the left bit (1) and the right bit (2).
    return pointer(3, x, y).pointer(0, x, y);
}

Script& Script::focusLoss() { return add({.kind = ScriptStep::FocusLoss}); }

Script& Script::windowClose() { return add({.kind = ScriptStep::WindowClose}); }

ScriptedBackend::ScriptedBackend(const Script& script, ScriptedOptions options)
    : steps_(script.steps()), options_(options) {}

bool ScriptedBackend::haveStep() {
    if (next_ < steps_.size()) return true;
    if (!options_.moreSteps) return false;
    Script more;
    options_.moreSteps(more);
    // When moreSteps appends nothing, next_ is still past the end and the script counts as
    // finished.
    steps_.insert(steps_.end(), more.steps().begin(), more.steps().end());
    return next_ < steps_.size();
}

bool ScriptedBackend::nextIs(ScriptStep::Kind kind) { return haveStep() && steps_[next_].kind == kind; }

ScriptStep ScriptedBackend::take() {
    const ScriptStep step = steps_[next_++];
    // Any step taken resets the stuck counter, so only polls in a row that take nothing count
    // toward idlePollLimit.
    idlePolls_ = 0;
    if (options_.onStep) options_.onStep(step);
    return step;
}

void ScriptedBackend::closeWhenAsked() {
    // Pointer steps are skipped first, so that with no pointer a close lying behind them is still
    // reached.
    skipPointerStepsWhenAbsent();
    if (nextIs(ScriptStep::WindowClose)) {
        take();
        // endProgram throws ProgramEnd; the close step has already been consumed.
        endProgram(0);
    }
}

void ScriptedBackend::skipPointerStepsWhenAbsent() {
    // Without a pointer the screens never read it, so its steps could never be taken.
    if (options_.pointer) return;
    // One haveStep() a turn: each call past the end asks the script for more.
    while (haveStep() && (steps_[next_].kind == ScriptStep::Pointer || steps_[next_].kind == ScriptStep::FocusLoss))
        ++next_;
}

bool ScriptedBackend::takeKeyStep() {
    skipPointerStepsWhenAbsent();
    if (!nextIs(ScriptStep::Key)) return false;
    keys_.push_back(take().code);
    return true;
}

bool ScriptedBackend::keyWaiting() {
    if (!keys_.empty()) return true;  // a key taken before the close is still read
    closeWhenAsked();
    if (takeKeyStep()) return true;
    idle();
    return false;
}

int ScriptedBackend::readKey() {
    // With keys queued, they are handed out before a following close ends the program.
    if (keys_.empty()) closeWhenAsked();
    if (keys_.empty() && !takeKeyStep()) {
        // A real read would block for ever: the next input is a pointer step or nothing.
        if (scriptFinished()) throw ScriptExhausted("script ended while the program waits for a key");
        throw ScriptExhausted("the program waits for a key while the script's next step is a pointer step");
    }
    const int code = keys_.front();
    keys_.pop_front();
    return code;
}

PointerReading ScriptedBackend::pointerRead() {
    if (keys_.empty()) closeWhenAsked();
    if (nextIs(ScriptStep::FocusLoss)) {
        take();
        // Focus loss clears the buttons but keeps the last position.
        pointer_.buttons = 0;
    } else if (nextIs(ScriptStep::Pointer)) {
        const ScriptStep step = take();
        pointer_ = {step.buttons, step.x, step.y};
        clampPointer();
    } else {
        // With no pointer step next, the last state is answered again and the read counts as an
        // idle poll.
        idle();
    }
    return pointer_;
}

uint8_t ScriptedBackend::printerWrite(char byte) {
    // With printerFailsAfter = 3, three bytes are printed and the fourth call finds size 3 >= 3;
    // the failure then lasts, so initialise and job end also answer 0.
    if (options_.printerFailsAfter >= 0 && int(printed.size()) >= options_.printerFailsAfter)
        printerFailed_ = true;
    if (printerFailed_) return 0;  // the printer has gone: the byte is lost
    printed += byte;
    return options_.printerStatus;
}

void ScriptedBackend::clampPointer() {
    pointer_.x = std::clamp(pointer_.x, rangeX[0], rangeX[1]);
    pointer_.y = std::clamp(pointer_.y, rangeY[0], rangeY[1]);
}

void ScriptedBackend::pointerHorizontalRange(int least, int greatest) {
    // The ends may come in either order; unlike the screen-sized clamp elsewhere, the range itself
    // is not limited to the screen here.
    rangeX[0] = std::min(least, greatest);
    rangeX[1] = std::max(least, greatest);
    clampPointer();
}

void ScriptedBackend::pointerVerticalRange(int least, int greatest) {
    rangeY[0] = std::min(least, greatest);
    rangeY[1] = std::max(least, greatest);
    clampPointer();
}

void ScriptedBackend::pointerSpeed(int horizontal, int vertical) {
    speed[0] = horizontal;
    speed[1] = vertical;
}

void ScriptedBackend::idle() {
    // A program that keeps polling without taking a step is stuck: a real user would have to act.
    if (++idlePolls_ <= options_.idlePollLimit) return;
    // The message tells a script that has ended apart from one whose next step the program never
    // takes.
    if (scriptFinished()) throw ScriptExhausted("script ended while the program waits for input");
    throw ScriptExhausted("the program keeps polling without taking the script's next step");
}
