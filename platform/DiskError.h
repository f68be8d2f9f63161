// Opening a data file under the critical-error hook.
//
// A removable drive that is not ready, or a medium that cannot be read, is a critical disk
// error: the installed handler is asked what to do while the open is still in progress and
// answers either "fail the call" (the open returns failure) or "abort the program".
// On Linux ENOMEDIUM stands for "drive not ready" and EIO for any other critical error;
// every other failure (no such file, no permission) is a plain failed open.
#pragma once

#include <cstdio>
#include <functional>

enum class CriticalAnswer { Fail, Abort };

// Device error codes handed to the handler (low byte).
constexpr int DiskDriveNotReady = 2;
constexpr int DiskReadFault = 0x0B;

// The drive reported with an error: there are no drive letters here, so the working directory
// counts as the fixed disk, drive 2 ("C").
constexpr int CurrentDrive = 2;

using CriticalErrorHandler = CriticalAnswer (*)(int drive, int errorCode);
// Opens like fopen: a null result with errno set on failure.
using FileOpener = std::function<FILE*(const char* path, const char* mode)>;

// The handler asked on a critical error; null answers "fail the call".
void installCriticalErrorHandler(CriticalErrorHandler handler);
// Replaces the opener (tests inject failures); an empty one restores fopen.
void setFileOpener(FileOpener opener);
// What "abort the program" does; an empty one restores the default, which flushes the console
// and ends the process at once with a non-zero status.
void setAbortAction(std::function<void()> action);

// Opens the file; on a critical error asks the handler and honours its answer.
FILE* openDataFile(const char* path, const char* mode);
