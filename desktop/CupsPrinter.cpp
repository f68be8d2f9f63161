#include "desktop/CupsPrinter.h"

#include <cups/cups.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/Printer.h"
#include "platform/Program.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::seconds StatusKeptFor{1};  // the main loop asks on every pass
constexpr std::chrono::seconds JobsAtExitWithin{3};
constexpr const char* StoppedState = "5";  // printer-state: 3 idle, 4 processing, 5 stopped

bool optionIs(const cups_dest_t* dest, const char* name, const char* value) {
    const char* found = cupsGetOption(name, dest->num_options, dest->options);
    return found && std::strcmp(found, value) == 0;
}

struct FreeDest {
    void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
using Dest = std::unique_ptr<cups_dest_t, FreeDest>;

// The default destination if it accepts jobs and is not stopped. Without a server this fails
// at once; a server that takes the connection and never answers holds it for CUPS's own
// time-out, which is why only the print thread calls it.
Dest readyDefault() {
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

// The print thread: it asks the server for the status and hands jobs on, while the screens read
// the last answer and queue their jobs without ever waiting for the server.
struct PrintThread {
    std::mutex mutex;
    std::condition_variable wake;     // work for the thread
    std::condition_variable settled;  // the queue ran empty
    uint8_t status = 0;               // the last answer; 0 until the first one
    bool asking = false;              // a status query is wanted or running
    bool answered = false;
    Clock::time_point answeredAt;
    std::deque<std::string> jobs;
    bool handing = false;             // a job is being handed on

    void run() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return asking || !jobs.empty(); });
            if (!jobs.empty()) {
                const std::string bytes = std::move(jobs.front());
                jobs.pop_front();
                handing = true;
                lock.unlock();
                const Dest dest = readyDefault();
                const bool taken = dest && submit(dest.get(), bytes);
                lock.lock();
                handing = false;
                // A refused job is lost without a message, like a listing sent to a printer gone
                // off line; the screens see "not selected" and ask the server afresh.
                if (!taken) {
                    status = 0;
                    answered = false;
                }
                if (jobs.empty()) settled.notify_all();
                continue;
            }
            lock.unlock();
            const uint8_t answer = readyDefault() ? PrinterSelected : 0;
            lock.lock();
            status = answer;
            answered = true;
            answeredAt = Clock::now();
            asking = false;
        }
    }
};

// Made at the first use and never destroyed: at exit the thread may still be waiting for a
// server that does not answer, and it must not find its state gone.
PrintThread* printThread = nullptr;
std::once_flag started;

// At exit a queued listing gets a few seconds to reach the server; a silent one is left.
void handOnAtExit() {
    std::unique_lock lock(printThread->mutex);
    printThread->settled.wait_for(lock, JobsAtExitWithin,
                                  [] { return printThread->jobs.empty() && !printThread->handing; });
}

PrintThread& thread() {
    std::call_once(started, [] {
        printThread = new PrintThread;
        std::thread([] { printThread->run(); }).detach();
        std::atexit(handOnAtExit);
    });
    return *printThread;
}

std::string collected;  // the job being written, by the screens' thread only

}  // namespace

void cupsPrinterAsk() {
    PrintThread& t = thread();
    std::lock_guard lock(t.mutex);
    const bool stale = !t.answered || Clock::now() - t.answeredAt >= StatusKeptFor;
    if (stale && !t.asking) {
        t.asking = true;
        t.wake.notify_one();
    }
}

uint8_t cupsPrinterStatus() {
    cupsPrinterAsk();
    PrintThread& t = thread();
    std::lock_guard lock(t.mutex);
    return t.status;
}

void cupsPrinterCollect(char byte) {
    collected += byte;
}

uint8_t cupsPrinterSubmit() {
    if (collected.empty()) return PrinterSelected;
    PrintThread& t = thread();
    std::lock_guard lock(t.mutex);
    t.jobs.push_back(std::move(collected));
    collected.clear();
    t.wake.notify_one();
    return t.status;
}
