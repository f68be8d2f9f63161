// Printer port 0: the system's default print queue. The status byte's bit 0x10 means selected.
#pragma once

#include <cstdint>

constexpr uint8_t PrinterSelected = 0x10;

uint8_t printerInitialise(int port);        // answers the status
uint8_t printerWrite(int port, char byte);  // answers the status
// The bytes written since the last end form one job. Answers the status: without the selected
// bit the job was not taken.
uint8_t printerEndJob(int port);
