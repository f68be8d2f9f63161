// Printer port 0 on the desktop: the default CUPS destination. Used by the SDL backend.
//
// The screens never wait for the print server: a thread of its own asks it for the status and
// hands it the jobs, and these calls answer at once from what it last learnt.
#pragma once

#include <cstdint>

// Starts a status query unless a fresh answer (younger than a second) is there or one is on its
// way. The window backend asks at start-up, so that the answer is known by the first "P".
void cupsPrinterAsk();
// The last answer: 0x10 (selected) when a default destination exists, accepts jobs and is not
// stopped, else 0 (also before the first answer). Asks again when the answer is stale.
uint8_t cupsPrinterStatus();
void cupsPrinterCollect(char byte);
// Queues the collected bytes as one text job for the default destination; nothing when empty.
// Answers at once: the last status (0x10 when there was nothing to send). A job the server
// does not take is dropped, and the status becomes 0 until the server is asked afresh.
uint8_t cupsPrinterSubmit();
