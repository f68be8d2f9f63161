// The browser backend: the framebuffer painted into the page's canvas, the page's keys and
// mouse, and a print job offered as a plain-text download. The program polls as on the
// desktop; its naps hand control back to the browser (Asyncify unwinds the stack and resumes
// it), so the page never freezes: while it works it yields for a moment at a time, a changed
// picture waits for the browser's next frame, and once it has sat idle it waits on a promise
// that the next input resolves (or the moment a held-back save falls due), costing nothing
// until then.
//
// The page's side (web/page.js, loaded with the program) keeps the input as it arrives: the
// keys by their DOM names and the pointer in framebuffer pixels.
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <string>
#include <string_view>

#include "platform/Backend.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/Palette.h"
#include "platform/PointerState.h"
#include "platform/Printer.h"
#include "platform/Program.h"

// ---- The page's side -----------------------------------------------------------------------

// The next key pressed, its DOM name written to `name` ("a", "Enter", "ArrowUp"); its length,
// or -1 when none waits.
EM_JS(int, pageTakeKey, (char* name, int size), {
    const key = Module.zmatchPage.takeKey();
    if (key === null) return -1;
    stringToUTF8(key, name, size);
    return lengthBytesUTF8(key);
});

// Whether the pointer moved or a button changed since the last call.
EM_JS(int, pagePointerNews, (), { return Module.zmatchPage.takePointerNews() ? 1 : 0; });

// What a read of the pointer finds: the buttons (bit 0 left, bit 1 right) and the position in
// framebuffer pixels, of the oldest change of the buttons not yet read, or of the pointer as it
// is. Answers whether it was such a change.
EM_JS(int, pageReadPointer, (int* state), {
    const p = Module.zmatchPage.readPointer();
    HEAP32[state >> 2] = p.buttons;
    HEAP32[(state >> 2) + 1] = p.x;
    HEAP32[(state >> 2) + 2] = p.y;
    return p.change ? 1 : 0;
});

EM_JS(void, pageShowCanvas, (int shown), { Module.zmatchPage.showCanvas(shown !== 0); });
EM_JS(void, pageShowCursor, (int shown), { Module.zmatchPage.showCursor(shown !== 0); });

// Paints 640x480 RGBA pixels into the canvas once the browser is about to draw its next frame.
EM_ASYNC_JS(void, pagePaint, (const uint8_t* rgba), {
    await Module.zmatchPage.nextFrame();
    Module.zmatchPage.paint(HEAPU8.subarray(rgba, rgba + 640 * 480 * 4));
});

// Waits until input arrives, or `ms` have passed (below 0: no limit). `idle`: the program has
// nothing to do until then.
EM_ASYNC_JS(void, pageWaitForInput, (double ms, int idle), {
    await Module.zmatchPage.inputArrived(ms, idle !== 0);
});

// Runs what the page asked of the program (reading a chosen file): at a poll, where the
// program's state is whole, and never while the program sleeps.
EM_JS(void, pageAtPoll, (), { Module.zmatchPage.runAtPoll(); });

// Whether the page was hidden or left since the last call: it may be closed next.
EM_JS(int, pageLeaving, (), { return Module.zmatchPage.takeLeaving() ? 1 : 0; });

EM_JS(void, pageOfferListing, (const char* text, int length), {
    Module.zmatchPage.offerListing(HEAPU8.slice(text, text + length));
});

EM_JS(double, pageNow, (), { return performance.now(); });

// ---- The backend ---------------------------------------------------------------------------

namespace {

constexpr int IdleNapsBeforeWaiting = 20;
constexpr int BusyNap = 1;  // ms: the browser's shortest timer
constexpr double Never = std::numeric_limits<double>::infinity();

// The PC codes of the keys that type no character, by DOM key name. With NumLock off the
// keypad's keys arrive under these names too.
struct NamedKey {
    std::string_view name;
    int code;  // a plain code, or the scan code of an extended key
    bool extended;
};
// clang-format off
constexpr NamedKey NamedKeys[] = {
    {"Escape", KeyEscape, false},  {"Enter", KeyEnter, false},      {"Backspace", KeyBackspace, false},
    {"ArrowUp", ScanUp, true},     {"ArrowDown", ScanDown, true},   {"ArrowLeft", ScanLeft, true},
    {"ArrowRight", ScanRight, true}, {"Home", ScanHome, true},      {"End", ScanEnd, true},
    {"PageUp", ScanPgUp, true},    {"PageDown", ScanPgDn, true},    {"Insert", ScanIns, true},
    {"Delete", ScanDel, true},     {"F1", ScanF1, true},            {"F2", ScanF1 + 1, true},
    {"F3", ScanF1 + 2, true},      {"F4", ScanF1 + 3, true},        {"F5", ScanF1 + 4, true},
    {"F6", ScanF1 + 5, true},      {"F7", ScanF1 + 6, true},        {"F8", ScanF1 + 7, true},
    {"F9", ScanF1 + 8, true},      {"F10", ScanF10, true},
};
// clang-format on

// Appends the codes of one key: a typed ASCII character as itself, a named key from the table;
// anything else (other characters, modifiers) has no code the screens know.
void appendKey(std::string_view name, std::deque<int>& keys) {
    if (name.size() == 1 && static_cast<unsigned char>(name[0]) < 0x80) {
        keys.push_back(static_cast<unsigned char>(name[0]));
        return;
    }
    for (const NamedKey& k : NamedKeys) {
        if (k.name != name) continue;
        if (k.extended) keys.push_back(0);
        keys.push_back(k.code);
        return;
    }
}

class WebBackend : public PollingBackend {
   public:
    bool displayAvailable() override { return true; }

    void openWindow() override {
        open_ = true;
        pageShowCanvas(1);
        present();
    }

    void closeWindow() override {
        open_ = false;
        keys_.clear();
        pointer_.forgetButtons();
        pageShowCanvas(0);
    }

    bool windowOpen() const override { return open_; }

    bool pointerReset() override {
        pointer_.reset();
        return true;
    }

    // The page's cursor over the canvas is the screen's pointer.
    void pointerShow() override { pageShowCursor(1); }
    void pointerHide() override { pageShowCursor(0); }

    // Every change of the buttons is read in turn, where it happened (web/page.js): a press
    // made within a frame of a release is neither lost nor read at the place released.
    PointerReading pointerRead() override {
        const bool fresh = poll();
        int state[3];
        const bool change = pageReadPointer(state) != 0;
        pointer_.setButtons(state[0]);
        // The page cannot move the cursor: a position outside the ranges is held at their edge.
        pointer_.moveTo(state[1], state[2]);
        const PointerReading reading = pointer_.read(pageNow());
        if (!fresh && !change) nap();
        return reading;
    }


    void pointerSpeed(int, int) override {}

    // The browser's print queue is the download: always there, taking every job.
    uint8_t printerInitialise() override { return PrinterSelected; }
    uint8_t printerWrite(char byte) override {
        job_ += byte;
        return PrinterSelected;
    }
    uint8_t printerEndJob() override {
        if (!job_.empty()) pageOfferListing(job_.data(), int(job_.size()));
        job_.clear();
        return PrinterSelected;
    }

   private:
    // Takes the input that arrived; true when any did. Shows a changed picture, waiting for
    // the browser's next frame: a loop that draws on every pass (a value stepping while the
    // button is held) thus steps once per frame.
    bool poll() override {
        bool fresh = false;
        char name[32];
        while (pageTakeKey(name, sizeof name) >= 0) {
            appendKey(name, keys_);
            fresh = true;
        }
        if (pagePointerNews()) fresh = true;
        if (fresh) idleNaps_ = 0;
        if (open_ && framebufferGeneration() != shownGeneration_) present();
        pageAtPoll();
        if (pageLeaving() && onLeaving) onLeaving();
        return fresh;
    }

    void present() {
        shownGeneration_ = framebufferGeneration();
        const uint8_t* source = framebuffer();
        for (int i = 0; i < ScreenWidth * ScreenHeight; ++i) {
            const uint8_t* rgb = vgaPalette[source[i] & 15];
            uint8_t* out = rgba_ + 4 * i;
            out[0] = rgb[0];
            out[1] = rgb[1];
            out[2] = rgb[2];
            out[3] = 0xFF;
        }
        pagePaint(rgba_);
    }

    // A poll that found nothing. While the program is busy (it drew since the last poll, or
    // input came lately) it yields to the browser for a moment; once it has sat idle for a
    // while it waits until input arrives, or until a poll falls due without it.
    void nap() override {
        const uint64_t generation = framebufferGeneration();
        if (generation != napGeneration_) {
            napGeneration_ = generation;
            idleNaps_ = 0;
        }
        if (++idleNaps_ < IdleNapsBeforeWaiting) {
            pageWaitForInput(BusyNap, 0);
            return;
        }
        const double due = pollDueIn ? pollDueIn() : Never;
        pageWaitForInput(std::isfinite(due) ? std::ceil(due * 1000) : -1, 1);
    }

    bool open_ = false;
    uint64_t shownGeneration_ = ~uint64_t(0);
    uint64_t napGeneration_ = 0;
    int idleNaps_ = 0;
    std::string job_;
    uint8_t rgba_[ScreenWidth * ScreenHeight * 4];
};

}  // namespace

std::unique_ptr<Backend> makeWebBackend() {
    return std::make_unique<WebBackend>();
}
