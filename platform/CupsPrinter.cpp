#include "platform/CupsPrinter.h"

#include <cups/cups.h>

#include <chrono>
#include <cstring>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

std::string collected;
uint8_t lastStatus = 0;
bool asked = false;
Clock::time_point askedAt;

// The default destination if it accepts jobs; the caller frees it.
cups_dest_t* acceptingDefault() {
    // Without a CUPS server this fails at once (the connection is refused); it never waits.
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!dest) return nullptr;
    const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    if (accepting && std::strcmp(accepting, "false") == 0) {
        cupsFreeDests(1, dest);
        return nullptr;
    }
    return dest;
}

}  // namespace

uint8_t cupsPrinterStatus() {
    const Clock::time_point now = Clock::now();
    if (asked && now - askedAt < std::chrono::seconds(1)) return lastStatus;
    asked = true;
    askedAt = now;
    cups_dest_t* dest = acceptingDefault();
    lastStatus = dest ? 0x10 : 0;
    if (dest) cupsFreeDests(1, dest);
    return lastStatus;
}

void cupsPrinterCollect(char byte) {
    collected += byte;
}

void cupsPrinterSubmit() {
    if (collected.empty()) return;
    const std::string bytes = std::move(collected);
    collected.clear();
    cups_dest_t* dest = acceptingDefault();
    if (!dest) return;  // like a printer gone off line: the listing is lost, without a message
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, dest->name, "zmatch circuit", 0, nullptr);
    if (job > 0) {
        if (cupsStartDocument(CUPS_HTTP_DEFAULT, dest->name, job, "circuit", CUPS_FORMAT_TEXT, 1) ==
            HTTP_STATUS_CONTINUE) {
            cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.data(), bytes.size());
            cupsFinishDocument(CUPS_HTTP_DEFAULT, dest->name);
        } else {
            cupsCancelJob2(CUPS_HTTP_DEFAULT, dest->name, job, 0);
        }
    }
    cupsFreeDests(1, dest);
}
