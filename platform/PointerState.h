// What the window backends (desktop and browser) share: the pointer as they keep it, and the
// polling that fills their key queue.
//
// The pointer as a window backend keeps it between the program's reads: the buttons down, the
// presses not yet read, the ranges the screens set and the position the program reads, which
// always lies inside them (the real cursor is never moved).
#pragma once

#include <algorithm>
#include <deque>

#include "platform/Backend.h"
#include "platform/Graphics.h"
#include "platform/Input.h"

class PointerState {
   public:
    // A press seen between two reads counts once, even when released since (a quick click made
    // during a long redraw); one from longer ago than this, when nobody was reading, is forgotten.
    static constexpr double LatchLifetime = 500;  // ms

    // The whole screen, the position at its centre.
    void reset() { *this = PointerState{}; }

    // Buttons (bit 0 left, bit 1 right) went down at `now`, in milliseconds of any steady clock.
    void press(int bits, double now) {
        buttons_ |= bits;
        latched_ |= bits;
        latchedAt_ = now;
    }
    void release(int bits) { buttons_ &= ~bits; }
    // The buttons down as the window system last said.
    void holdOnly(int bits) { buttons_ &= bits; }
    void setButtons(int bits) { buttons_ = bits; }
    // The window lost the focus or closed: a release may never arrive.
    void forgetButtons() { buttons_ = latched_ = 0; }
    int buttonsDown() const { return buttons_; }

    // Where the pointer is, in screen pixels; the program reads the nearest point in the ranges.
    void moveTo(int x, int y) {
        x_ = std::clamp(x, rangeX_[0], rangeX_[1]);
        y_ = std::clamp(y, rangeY_[0], rangeY_[1]);
    }
    void horizontalRange(int least, int greatest) { setRange(rangeX_, least, greatest, ScreenWidth); }
    void verticalRange(int least, int greatest) { setRange(rangeY_, least, greatest, ScreenHeight); }

    // The buttons down and the presses since the last read, at the position in the ranges.
    PointerReading read(double now) {
        const bool recent = now - latchedAt_ < LatchLifetime;
        const int buttons = buttons_ | (recent ? latched_ : 0);
        latched_ = 0;
        return {buttons, x_, y_};
    }

   private:
    void setRange(int (&range)[2], int least, int greatest, int size) {
        range[0] = std::clamp(std::min(least, greatest), 0, size - 1);
        range[1] = std::clamp(std::max(least, greatest), 0, size - 1);
        moveTo(x_, y_);
    }

    int buttons_ = 0;
    int latched_ = 0;
    double latchedAt_ = -LatchLifetime;
    int x_ = ScreenWidth / 2;
    int y_ = ScreenHeight / 2;
    int rangeX_[2] = {0, ScreenWidth - 1};
    int rangeY_[2] = {0, ScreenHeight - 1};
};

// A window backend that polls: each poll takes the input that arrived (keys into the queue, the
// pointer into its state) and shows a changed picture; a poll that found nothing naps. The key
// services and the pointer's ranges follow from those.
class PollingBackend : public Backend {
   public:
    bool keyWaiting() override {
        const bool fresh = poll();
        if (keys_.empty() && !fresh) nap();
        return !keys_.empty();
    }
    int readKey() override {
        while (keys_.empty())
            if (!poll()) nap();
        const int code = keys_.front();
        keys_.pop_front();
        return code;
    }
    void pointerHorizontalRange(int least, int greatest) override { pointer_.horizontalRange(least, greatest); }
    void pointerVerticalRange(int least, int greatest) override { pointer_.verticalRange(least, greatest); }

   protected:
    virtual bool poll() = 0;  // true when any input arrived
    virtual void nap() = 0;
    std::deque<int> keys_;
    PointerState pointer_;
};
