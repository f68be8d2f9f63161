/*
 * Routes console text to standard output or to a string a test has captured, and reads single keys
 * from a test's string or from standard input; both pointers are checked on every call, so tests
 * can switch them between calls.
 */
#include "platform/Console.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>

namespace {
std::string* consoleSink = nullptr;
std::string* consoleSource = nullptr;
}  // namespace

void captureConsole(std::string* sink) {
    consoleSink = sink;
}
void feedConsole(std::string* source) {
    consoleSource = source;
}

void consoleWrite(const char* text) {
    if (!text) return;
    if (consoleSink) {
        consoleSink->append(text);
        return;
    }
    std::fputs(text, stdout);
    std::fflush(stdout);
}

int consoleReadKey() {
    if (consoleSource) {
        if (consoleSource->empty()) return -1;
        // Through unsigned char, a byte such as 0xE9 comes back as 233, never as a negative value
        // that would read as end of input.
        const unsigned char c = static_cast<unsigned char>(consoleSource->front());
        consoleSource->erase(0, 1);
        return c;
    }
    // A prompt waits for one key, not for a line, and does not echo it.
    termios saved{};
    const bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios raw = saved;
        raw.c_lflag &= ~tcflag_t(ICANON | ECHO);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    const int c = std::getchar();
    // The saved settings go back before returning, so line input and echo resume.
    if (terminal) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    return c == EOF ? -1 : c;
}
