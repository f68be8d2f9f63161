// The desktop backend: one SDL2 window showing the framebuffer, its keyboard and mouse, and the
// default CUPS printer. The program polls; every poll pumps the events, shows a changed
// framebuffer at most once per display refresh, and naps briefly when nothing is pending.
// The picture is drawn into the window's own surface, scaled by whole factors here, and only
// the rows that changed are converted and sent: a frame costs little even where no GPU helps.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "desktop/CupsPrinter.h"
#include "desktop/Desktop.h"
#include "desktop/Fonts.h"
#include "desktop/KeyTable.h"
#include "desktop/LostDisplay.h"
#include "platform/Backend.h"
#include "platform/FontGlyphs.h"
#include "platform/Graphics.h"
#include "platform/Palette.h"
#include "platform/PointerState.h"
#include "platform/Program.h"
#include "platform/WindowPicture.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto RefreshInterval = std::chrono::microseconds(16667);  // 60 Hz
constexpr int CatchUpFrames = 4;  // frames late that the beat still makes up
constexpr int DefaultScale = 2;

volatile std::sig_atomic_t stopRequested = 0;
extern "C" void onStopSignal(int) {
    stopRequested = 1;
}

void installStopSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // A closed terminal or a logout (SIGHUP) ends the program as an interrupt does, saving first.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

// Once the display is gone no request may reach it: not even the title that a failing save sets.
bool displayLost = false;

// The X server ended, or another program destroyed the window or killed the connection. Xlib
// cannot be used again, so there is no unwinding to the entry point: the design is saved as on
// every other way out, and the program ends here with a plain message and status 1.
[[noreturn]] void endOnLostDisplay(const char* what) {
    static bool ending = false;
    if (ending) std::_Exit(1);  // a request made by the save itself
    ending = true;
    displayLost = true;
    if (onAbruptEnd) onAbruptEnd();
    std::fflush(stdout);
    std::fprintf(stderr, "%s: the window is gone: %s\n", ProgramName, what);
    std::_Exit(1);
}

// Appends the ASCII characters of UTF-8 text. Others have no code the screens know, and some
// would pass for a key prefix (0xE0 is both "a grave" and the extended-key prefix).
void appendTypedText(const char* text, std::deque<int>& keys) {
    for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        if (*p < 0x80) keys.push_back(*p);
}

// Now on the steady clock, in milliseconds.
double milliseconds() {
    return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
}

class SdlBackend : public PollingBackend {
   public:
    SdlBackend() {
        // Our own handlers: SIGINT, SIGTERM and SIGHUP end the program at the next poll, window or not.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        installStopSignals();
    }

    ~SdlBackend() override {
        // Only left open when the program did not end normally: nothing more to show.
        destroyWindow();
        SDL_Quit();
    }

    bool displayAvailable() override {
        if (!startVideo()) return false;
        const char* driver = SDL_GetCurrentVideoDriver();
        // SDL falls back to these without a display; a window there is seen by no one.
        return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
    }

    void openWindow() override {
        if (window_ || !startVideo()) return;
        int scale = DefaultScale;
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
            while (scale > 1 && (ScreenWidth * scale > usable.w || ScreenHeight * scale > usable.h)) --scale;
        window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   ScreenWidth * scale, ScreenHeight * scale, SDL_WINDOW_RESIZABLE);
        if (!window_) return;
        SDL_SetWindowMinimumSize(window_, ScreenWidth, ScreenHeight);
        // On X11, SDL would back the window's surface with an OpenGL texture redrawn whole on
        // every update, which without a GPU costs milliseconds a frame; the server's shared
        // memory image takes just the changed rectangles.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver && std::strcmp(driver, "x11") == 0) {
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            // In place of Xlib's handlers (and SDL's, which end in them), now that SDL has
            // connected and installed its own.
            catchLostDisplay(endOnLostDisplay);
        }
        if (!SDL_GetWindowSurface(window_)) {
            destroyWindow();
            return;
        }
        surface_ = nullptr;  // the first frame is drawn whole
        SDL_ShowCursor(cursorShown_ ? SDL_ENABLE : SDL_DISABLE);
        SDL_StartTextInput();
        // The printer's answer is on its way long before the first "P".
        cupsPrinterAsk();
        present();
    }

    void closeWindow() override { destroyWindow(); }

    void setWindowTitle(const std::string& title) override {
        title_ = title;
        if (window_ && !displayLost) SDL_SetWindowTitle(window_, title_.c_str());
    }

    bool windowOpen() const override { return window_ != nullptr; }

    bool pointerReset() override {
        if (!startVideo()) return false;
        pointer_.reset();
        return true;  // SDL cannot tell whether a mouse is plugged in; a desktop has one
    }

    void pointerShow() override {
        cursorShown_ = true;
        if (window_) SDL_ShowCursor(SDL_ENABLE);
    }

    void pointerHide() override {
        cursorShown_ = false;
        if (window_) SDL_ShowCursor(SDL_DISABLE);
    }

    PointerReading pointerRead() override {
        const bool fresh = poll();
        trackMouse();
        const PointerReading reading = pointer_.read(milliseconds());
        if (!fresh) nap();
        return reading;
    }


    // The desktop's own acceleration stays as the user set it.
    void pointerSpeed(int, int) override {}

    uint8_t printerInitialise() override { return cupsPrinterStatus(); }
    uint8_t printerWrite(char byte) override {
        cupsPrinterCollect(byte);
        return cupsPrinterStatus();
    }
    uint8_t printerEndJob() override { return cupsPrinterSubmit(); }

   private:
    void destroyWindow() {
        if (!window_) return;
        SDL_StopTextInput();
        SDL_DestroyWindow(window_);  // and its surface
        window_ = nullptr;
        surface_ = nullptr;
        keys_.clear();
        pointer_.forgetButtons();
    }

    bool startVideo() {
        if (!videoReady_) videoReady_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        return videoReady_;
    }

    // Brings the window's surface in step with the framebuffer and sends what changed. A new
    // or resized surface, or an exposed window, is drawn and sent whole.
    void present() {
        if (!window_) return;
        shownGeneration_ = framebufferGeneration();
        SDL_Surface* surface = SDL_GetWindowSurface(window_);  // a new one after a resize
        if (!surface) return;
        const bool whole =
            exposed_ || surface != surface_ || surface->w != surfaceWidth_ || surface->h != surfaceHeight_;
        exposed_ = false;
        surface_ = surface;
        surfaceWidth_ = surface->w;
        surfaceHeight_ = surface->h;
        // 32-bit surfaces (every usual desktop) take the pixels directly; others through an
        // ARGB copy that SDL converts rectangle by rectangle.
        const bool direct = surface->format->BytesPerPixel == 4;
        WindowPixels target{nullptr, 0, surface->w, surface->h, {}};
        for (int c = 0; c < 16; ++c)
            target.colours[c] =
                direct ? SDL_MapRGB(surface->format, vgaPalette[c][0], vgaPalette[c][1], vgaPalette[c][2])
                       : 0xFF000000u | uint32_t(vgaPalette[c][0]) << 16 | uint32_t(vgaPalette[c][1]) << 8 |
                             vgaPalette[c][2];
        if (!direct) staging_.resize(size_t(surface->w) * size_t(surface->h));
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
        target.pixels =
            direct ? static_cast<uint8_t*>(surface->pixels) : reinterpret_cast<uint8_t*>(staging_.data());
        target.pitch = direct ? surface->pitch : surface->w * 4;
        const std::vector<PixelRect>& changed = shown_.update(framebuffer(), target, whole);
        rects_.clear();
        for (const PixelRect& r : changed) {
            rects_.push_back({r.x, r.y, r.w, r.h});
            if (!direct)
                SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_ARGB8888,
                                  target.pixels + ptrdiff_t(r.y) * target.pitch + r.x * 4, target.pitch,
                                  surface->format->format,
                                  static_cast<uint8_t*>(surface->pixels) + ptrdiff_t(r.y) * surface->pitch +
                                      r.x * surface->format->BytesPerPixel,
                                  surface->pitch);
        }
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        if (!rects_.empty()) SDL_UpdateWindowSurfaceRects(window_, rects_.data(), int(rects_.size()));
    }

    // Shows a changed picture, at most once per refresh: a loop that draws on every pass (a
    // value stepping while the button is held) waits here for the next frame, so it steps
    // once per refresh however fast it could draw. Frames keep a steady beat timed from their
    // start, so the time spent drawing and showing one does not lengthen the period, and a
    // frame or two lost to a stall (the design saved while CONT repeats) are made up at once;
    // after a longer pause the beat starts anew.
    void presentIfDue() {
        if (!window_) return;
        const bool changed = framebufferGeneration() != shownGeneration_;
        if (!changed && !exposed_) return;
        const Clock::time_point due = frameStart_ + RefreshInterval;
        std::this_thread::sleep_until(due);
        const Clock::time_point now = Clock::now();
        frameStart_ = now - due < CatchUpFrames * RefreshInterval ? due : now;
        present();
    }

    // Pumps the events; true when any input arrived. Ends the program when asked to close.
    bool poll() override {
        bool fresh = false;
        SDL_Event event;
        while (videoReady_ && SDL_PollEvent(&event)) {
            switch (event.type) {
                case SDL_QUIT:
                    stopRequested = 1;
                    break;
                case SDL_TEXTINPUT:
                    appendTypedText(event.text.text, keys_);
                    fresh = true;
                    break;
                case SDL_KEYDOWN: {
                    const PcKey key = pcKeyFor(event.key.keysym.sym, (SDL_GetModState() & KMOD_NUM) != 0);
                    for (int i = 0; i < key.count; ++i) keys_.push_back(key.codes[i]);
                    fresh = true;
                    break;
                }
                case SDL_MOUSEBUTTONDOWN:
                    if (const int bit = buttonBit(event.button.button)) pointer_.press(bit, milliseconds());
                    fresh = true;
                    break;
                case SDL_MOUSEBUTTONUP:
                    pointer_.release(buttonBit(event.button.button));
                    fresh = true;
                    break;
                case SDL_MOUSEMOTION:
                    fresh = true;
                    break;
                case SDL_WINDOWEVENT:
                    // A release that goes to another window (or to none) is never seen: from
                    // focus loss or closing on, no button counts as down, so a value stepping
                    // while the button is held stops.
                    if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                        event.window.event == SDL_WINDOWEVENT_CLOSE)
                        pointer_.forgetButtons();
                    if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                        event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                        exposed_ = true;
                    break;
                default:
                    break;
            }
        }
        if (stopRequested) endProgram(0);
        if (fresh) idleNaps_ = 0;
        presentIfDue();
        return fresh;
    }

    static int buttonBit(uint8_t button) {
        if (button == SDL_BUTTON_LEFT) return 1;
        if (button == SDL_BUTTON_RIGHT) return 2;
        return 0;
    }

    // A poll that found nothing. While the program is busy (it drew since the last poll, or
    // input came lately) a short sleep keeps it responsive; once it has sat idle for a while it
    // blocks in the event queue, which wakes it the moment input arrives, so a waiting program
    // costs next to nothing.
    void nap() override {
        const uint64_t generation = framebufferGeneration();
        if (generation != napGeneration_) {
            napGeneration_ = generation;
            idleNaps_ = 0;
        }
        if (!videoReady_ || ++idleNaps_ < IdleNapsBeforeBlocking) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return;
        }
        SDL_WaitEventTimeout(nullptr, IdleWaitMilliseconds);
    }

    // The mouse position in framebuffer pixels, kept inside the ranges.
    void trackMouse() {
        if (!window_) return;
        if (SDL_GetMouseFocus() != window_) {
            // Outside the window a release may not reach us; the desktop knows whether the
            // button is still down (a drag out of the window keeps it down).
            if (pointer_.buttonsDown()) pointer_.holdOnly(globalButtons());
            return;
        }
        int wx = 0, wy = 0, width = 0, height = 0;
        SDL_GetMouseState(&wx, &wy);
        SDL_GetWindowSize(window_, &width, &height);
        const PixelRect area = picturePlacement(width, height);
        const int scale = area.w / ScreenWidth;
        const int fx = (wx - area.x) / scale - (wx < area.x ? 1 : 0);
        const int fy = (wy - area.y) / scale - (wy < area.y ? 1 : 0);
        // Outside the ranges the program reads the nearest point inside them; the desktop
        // cursor itself is never moved, so it can always leave the window.
        pointer_.moveTo(fx, fy);
    }

    static int globalButtons() {
        const uint32_t state = SDL_GetGlobalMouseState(nullptr, nullptr);
        return (state & SDL_BUTTON_LMASK ? 1 : 0) | (state & SDL_BUTTON_RMASK ? 2 : 0);
    }

    bool videoReady_ = false;
    std::string title_ = ProgramName;
    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // the window's surface last drawn into, and its size
    int surfaceWidth_ = 0;
    int surfaceHeight_ = 0;
    ShownPicture shown_;
    std::vector<uint32_t> staging_;  // for surfaces of other than 32 bits a pixel
    std::vector<SDL_Rect> rects_;
    uint64_t shownGeneration_ = 0;
    static constexpr int IdleNapsBeforeBlocking = 20;
    static constexpr int IdleWaitMilliseconds = 50;  // input ends the wait at once
    uint64_t napGeneration_ = 0;
    int idleNaps_ = 0;
    Clock::time_point frameStart_{};
    bool exposed_ = false;
    bool cursorShown_ = false;
};

}  // namespace

std::unique_ptr<Backend> makeSdlBackend() {
    return std::make_unique<SdlBackend>();
}

void useDesktop() {
    useWindowBackend(makeSdlBackend);
    useGlyphSource(freeTypeGlyphs());
}
