// Scripted keys and pointer, with printer port 0 on the default CUPS destination as in the
// window backend.
#pragma once

#include "desktop/CupsPrinter.h"
#include "platform/ScriptedBackend.h"

class CupsPort : public ScriptedBackend {
public:
    using ScriptedBackend::ScriptedBackend;
    uint8_t printerInitialise() override {
        ScriptedBackend::printerInitialise();
        return cupsPrinterStatus();
    }
    uint8_t printerWrite(char byte) override {
        ScriptedBackend::printerWrite(byte);
        cupsPrinterCollect(byte);
        return cupsPrinterStatus();
    }
    uint8_t printerEndJob() override {
        ScriptedBackend::printerEndJob();
        return cupsPrinterSubmit();
    }
};

