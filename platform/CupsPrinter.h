// Printer port 0 on the desktop: the default CUPS destination. Used by the SDL backend.
#pragma once

#include <cstdint>

// 0x10 (selected) when a default destination exists, accepts jobs and is not stopped, else 0. The answer is
// kept for a second, since the main loop asks on every pass until the printer answers.
uint8_t cupsPrinterStatus();
void cupsPrinterCollect(char byte);
// Sends the collected bytes as one text job to the default destination; nothing when empty.
// Answers 0x10 when the job was taken (or there was nothing to send), 0 when it failed.
uint8_t cupsPrinterSubmit();
