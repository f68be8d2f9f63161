// The desktop backend: one SDL2 window showing the framebuffer, its keyboard and mouse, and the
// default CUPS printer. The program polls; every poll pumps the events, shows a changed
// framebuffer at most once per display refresh, and naps briefly when nothing is pending.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <deque>
#include <thread>

#include "platform/Backend.h"
#include "platform/CupsPrinter.h"
#include "platform/Graphics.h"
#include "platform/KeyTable.h"
#include "platform/Palette.h"
#include "platform/Program.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto RefreshInterval = std::chrono::milliseconds(16);
constexpr auto LatchLifetime = std::chrono::milliseconds(500);
constexpr int DefaultScale = 2;

volatile std::sig_atomic_t stopRequested = 0;
extern "C" void onStopSignal(int) {
    stopRequested = 1;
}

void installStopSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// Appends the ASCII characters of UTF-8 text. Others have no code the screens know, and some
// would pass for a key prefix (0xE0 is both "a grave" and the extended-key prefix).
void appendTypedText(const char* text, std::deque<int>& keys) {
    for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        if (*p < 0x80) keys.push_back(*p);
}

class SdlBackend : public Backend {
   public:
    SdlBackend() {
        // Our own handlers: SIGINT and SIGTERM end the program at the next poll, window or not.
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
        window_ = SDL_CreateWindow(ProgramName, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   ScreenWidth * scale, ScreenHeight * scale, SDL_WINDOW_RESIZABLE);
        if (!window_) return;
        SDL_SetWindowMinimumSize(window_, ScreenWidth, ScreenHeight);
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (renderer_)
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                         ScreenWidth, ScreenHeight);
        if (!renderer_ || !texture_) {
            destroyWindow();
            return;
        }
        SDL_ShowCursor(cursorShown_ ? SDL_ENABLE : SDL_DISABLE);
        SDL_StartTextInput();
        present();
    }

    void closeWindow() override { destroyWindow(); }

    bool windowOpen() const override { return window_ != nullptr; }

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

    bool pointerReset() override {
        if (!startVideo()) return false;
        rangeX_[0] = rangeY_[0] = 0;
        rangeX_[1] = ScreenWidth - 1;
        rangeY_[1] = ScreenHeight - 1;
        x_ = ScreenWidth / 2;
        y_ = ScreenHeight / 2;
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
        // A press seen between two reads counts once, even when released since (a quick click
        // during a long redraw); one from long ago, when nobody was reading, is forgotten.
        const bool recent = Clock::now() - latchedAt_ < LatchLifetime;
        const int buttons = buttons_ | (recent ? latched_ : 0);
        latched_ = 0;
        if (!fresh) nap();
        return {buttons, x_, y_};
    }

    void pointerHorizontalRange(int least, int greatest) override {
        rangeX_[0] = std::clamp(std::min(least, greatest), 0, ScreenWidth - 1);
        rangeX_[1] = std::clamp(std::max(least, greatest), 0, ScreenWidth - 1);
        confine();
    }

    void pointerVerticalRange(int least, int greatest) override {
        rangeY_[0] = std::clamp(std::min(least, greatest), 0, ScreenHeight - 1);
        rangeY_[1] = std::clamp(std::max(least, greatest), 0, ScreenHeight - 1);
        confine();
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
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        SDL_DestroyWindow(window_);
        texture_ = nullptr;
        renderer_ = nullptr;
        window_ = nullptr;
        keys_.clear();
        buttons_ = latched_ = 0;
    }

    bool startVideo() {
        if (!videoReady_) videoReady_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        return videoReady_;
    }

    // Where the picture lies in the window: the largest whole scale that fits, centred.
    SDL_Rect picture(int width, int height) const {
        const int scale = std::max(1, std::min(width / ScreenWidth, height / ScreenHeight));
        return {(width - ScreenWidth * scale) / 2, (height - ScreenHeight * scale) / 2, ScreenWidth * scale,
                ScreenHeight * scale};
    }

    void present() {
        if (!texture_) return;
        void* pixels = nullptr;
        int pitch = 0;
        shownGeneration_ = framebufferGeneration();
        if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
            const uint8_t* source = framebuffer();
            for (int y = 0; y < ScreenHeight; ++y) {
                auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + ptrdiff_t(y) * pitch);
                for (int x = 0; x < ScreenWidth; ++x) {
                    const uint8_t* rgb = vgaPalette[source[y * ScreenWidth + x] & 15];
                    row[x] = 0xFF000000u | uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
                }
            }
            SDL_UnlockTexture(texture_);
        }
        int width = 0, height = 0;
        SDL_GetRendererOutputSize(renderer_, &width, &height);
        const SDL_Rect target = picture(width, height);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, &target);
        SDL_RenderPresent(renderer_);
        shownAt_ = Clock::now();
        exposed_ = false;
    }

    // Shows a changed picture, at most once per refresh: a loop that draws on every pass (a
    // value stepping while the button is held) waits here for the next frame, so it steps
    // about once per refresh however fast it could draw.
    void presentIfDue() {
        if (!window_) return;
        const bool changed = framebufferGeneration() != shownGeneration_;
        if (!changed && !exposed_) return;
        std::this_thread::sleep_until(shownAt_ + RefreshInterval);
        present();
    }

    // Pumps the events; true when any input arrived. Ends the program when asked to close.
    bool poll() {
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
                    if (const int bit = buttonBit(event.button.button)) {
                        buttons_ |= bit;
                        latched_ |= bit;
                        latchedAt_ = Clock::now();
                    }
                    fresh = true;
                    break;
                case SDL_MOUSEBUTTONUP:
                    buttons_ &= ~buttonBit(event.button.button);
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
                        buttons_ = latched_ = 0;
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
    void nap() {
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
            if (buttons_) buttons_ &= globalButtons();
            return;
        }
        int wx = 0, wy = 0, width = 0, height = 0;
        SDL_GetMouseState(&wx, &wy);
        SDL_GetWindowSize(window_, &width, &height);
        const SDL_Rect area = picture(width, height);
        const int scale = area.w / ScreenWidth;
        const int fx = (wx - area.x) / scale - (wx < area.x ? 1 : 0);
        const int fy = (wy - area.y) / scale - (wy < area.y ? 1 : 0);
        x_ = std::clamp(fx, rangeX_[0], rangeX_[1]);
        y_ = std::clamp(fy, rangeY_[0], rangeY_[1]);
        // Over the picture but outside the ranges: the cursor goes back to where the program
        // says it is. Over the margins it may pass, so that it can leave the window.
        const bool overPicture = fx >= 0 && fx < ScreenWidth && fy >= 0 && fy < ScreenHeight;
        if (overPicture && (fx != x_ || fy != y_)) warpTo(x_, y_, area);
    }

    static int globalButtons() {
        const uint32_t state = SDL_GetGlobalMouseState(nullptr, nullptr);
        return (state & SDL_BUTTON_LMASK ? 1 : 0) | (state & SDL_BUTTON_RMASK ? 2 : 0);
    }

    void confine() {
        x_ = std::clamp(x_, rangeX_[0], rangeX_[1]);
        y_ = std::clamp(y_, rangeY_[0], rangeY_[1]);
        if (!window_ || SDL_GetMouseFocus() != window_) return;
        int width = 0, height = 0;
        SDL_GetWindowSize(window_, &width, &height);
        warpTo(x_, y_, picture(width, height));
    }

    void warpTo(int x, int y, const SDL_Rect& area) {
        const int scale = area.w / ScreenWidth;
        SDL_WarpMouseInWindow(window_, area.x + x * scale + scale / 2, area.y + y * scale + scale / 2);
    }

    bool videoReady_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    uint64_t shownGeneration_ = 0;
    static constexpr int IdleNapsBeforeBlocking = 20;
    static constexpr int IdleWaitMilliseconds = 50;  // input ends the wait at once
    uint64_t napGeneration_ = 0;
    int idleNaps_ = 0;
    Clock::time_point shownAt_{};
    bool exposed_ = false;
    bool cursorShown_ = false;
    std::deque<int> keys_;
    int buttons_ = 0;
    int latched_ = 0;
    Clock::time_point latchedAt_{};
    int x_ = ScreenWidth / 2;
    int y_ = ScreenHeight / 2;
    int rangeX_[2] = {0, ScreenWidth - 1};
    int rangeY_[2] = {0, ScreenHeight - 1};
};

}  // namespace

std::unique_ptr<Backend> makeSdlBackend() {
    return std::make_unique<SdlBackend>();
}

std::unique_ptr<Backend> makeWindowBackend() {
    return makeSdlBackend();
}
