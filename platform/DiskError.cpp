/*
 * Opens data files through a replaceable opener and turns ENOMEDIUM and EIO failures into a
 * question for the installed critical-error handler, whose Abort answer runs the replaceable abort
 * action.
 */
#include "platform/DiskError.h"

#include <cerrno>
#include <cstdlib>

namespace {
CriticalErrorHandler handler = nullptr;
FileOpener opener;
std::function<void()> abortAction;

// The system ends the program: no unwinding, no exit handlers, not status 0.
[[noreturn]] void abortProcess() {
    std::fflush(nullptr);
    std::_Exit(3);
}
}  // namespace

void installCriticalErrorHandler(CriticalErrorHandler h) {
    handler = h;
}
void setFileOpener(FileOpener o) {
    opener = std::move(o);
}
void setAbortAction(std::function<void()> action) {
    abortAction = std::move(action);
}

FILE* openDataFile(const char* path, const char* mode) {
    // Cleared first, so an opener that fails without setting errno leaves code at -1 and counts as
    // a plain failed open.
    errno = 0;
    FILE* file = opener ? opener(path, mode) : std::fopen(path, mode);
    if (file) return file;
    const int error = errno;
    int code = -1;
    if (error == ENOMEDIUM)
        code = DiskDriveNotReady;
    else if (error == EIO)
        code = DiskReadFault;
    if (code < 0 || !handler) {
        errno = error;
        return nullptr;
    }
    if (handler(CurrentDrive, code) == CriticalAnswer::Abort) {
        if (abortAction)
            abortAction();
        else
            abortProcess();
    }
    // Restored because the handler or the abort action may have changed errno since the failed
    // open.
    errno = error;
    return nullptr;
}
