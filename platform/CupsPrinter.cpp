#include "platform/CupsPrinter.h"
#include "platform/Program.h"

#include <cups/cups.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "platform/Printer.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::seconds StatusKeptFor{1};  // the main loop asks on every pass
constexpr const char* StoppedState = "5";  // printer-state: 3 idle, 4 processing, 5 stopped

std::string collected;
uint8_t lastStatus = 0;
bool asked = false;
Clock::time_point askedAt;

bool optionIs(const cups_dest_t* dest, const char* name, const char* value) {
    const char* found = cupsGetOption(name, dest->num_options, dest->options);
    return found && std::strcmp(found, value) == 0;
}

struct FreeDest {
    void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
using Dest = std::unique_ptr<cups_dest_t, FreeDest>;

// The default destination if it accepts jobs and is not stopped.
Dest readyDefault() {
    // Without a CUPS server this fails at once (the connection is refused); it never waits.
    Dest dest(cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr));
    if (dest && (optionIs(dest.get(), "printer-is-accepting-jobs", "false") ||
                 optionIs(dest.get(), "printer-state", StoppedState)))
        dest.reset();
    return dest;
}

// Hands one job's bytes to the destination; true when the server took the whole document.
bool submit(const cups_dest_t* dest, const std::string& bytes) {
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, dest->name, (std::string(ProgramName) + " circuit").c_str(), 0, nullptr);
    if (job <= 0) return false;
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, dest->name, job, "circuit", CUPS_FORMAT_TEXT, 1) != HTTP_STATUS_CONTINUE) {
        cupsCancelJob2(CUPS_HTTP_DEFAULT, dest->name, job, 0);
        return false;
    }
    const bool written = cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.data(), bytes.size()) == HTTP_STATUS_CONTINUE;
    const bool finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, dest->name) <= IPP_STATUS_OK_EVENTS_COMPLETE;
    return written && finished;
}

}  // namespace

uint8_t cupsPrinterStatus() {
    const Clock::time_point now = Clock::now();
    if (asked && now - askedAt < StatusKeptFor) return lastStatus;
    asked = true;
    askedAt = now;
    lastStatus = readyDefault() ? PrinterSelected : 0;
    return lastStatus;
}

void cupsPrinterCollect(char byte) {
    collected += byte;
}

uint8_t cupsPrinterSubmit() {
    if (collected.empty()) return PrinterSelected;
    const std::string bytes = std::move(collected);
    collected.clear();
    const Dest dest = readyDefault();
    const bool taken = dest && submit(dest.get(), bytes);
    // A refused job is lost without a message, like a listing sent to a printer gone off line;
    // the next probe asks the server afresh.
    if (!taken) asked = false;
    return taken ? PrinterSelected : 0;
}
