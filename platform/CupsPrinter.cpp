#include "platform/CupsPrinter.h"

#include <cups/cups.h>

#include <chrono>
#include <cstring>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint8_t Selected = 0x10;
constexpr const char* StoppedState = "5";  // printer-state: 3 idle, 4 processing, 5 stopped

std::string collected;
uint8_t lastStatus = 0;
bool asked = false;
Clock::time_point askedAt;

bool optionIs(const cups_dest_t* dest, const char* name, const char* value) {
    const char* found = cupsGetOption(name, dest->num_options, dest->options);
    return found && std::strcmp(found, value) == 0;
}

// The default destination if it accepts jobs and is not stopped; the caller frees it.
cups_dest_t* readyDefault() {
    // Without a CUPS server this fails at once (the connection is refused); it never waits.
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!dest) return nullptr;
    if (optionIs(dest, "printer-is-accepting-jobs", "false") || optionIs(dest, "printer-state", StoppedState)) {
        cupsFreeDests(1, dest);
        return nullptr;
    }
    return dest;
}

// Hands one job's bytes to the destination; true when the server took the whole document.
bool submit(const cups_dest_t* dest, const std::string& bytes) {
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, dest->name, "zmatch circuit", 0, nullptr);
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
    if (asked && now - askedAt < std::chrono::seconds(1)) return lastStatus;
    asked = true;
    askedAt = now;
    cups_dest_t* dest = readyDefault();
    lastStatus = dest ? Selected : 0;
    if (dest) cupsFreeDests(1, dest);
    return lastStatus;
}

void cupsPrinterCollect(char byte) {
    collected += byte;
}

uint8_t cupsPrinterSubmit() {
    if (collected.empty()) return Selected;
    const std::string bytes = std::move(collected);
    collected.clear();
    cups_dest_t* dest = readyDefault();
    const bool taken = dest && submit(dest, bytes);
    if (dest) cupsFreeDests(1, dest);
    // A refused job is lost without a message, like a listing sent to a printer gone off line;
    // the next probe asks the server afresh.
    if (!taken) asked = false;
    return taken ? Selected : 0;
}
