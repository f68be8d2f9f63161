// Printing through the desktop's print service, for tests/cups-print.sh, which starts a
// private CUPS server with a capturing queue and checks the job's bytes. Skipped unless
// ZMATCH_CUPS_SESSION is set: elsewhere it would print on a real printer. Its value says what
// the server offers: "printer" (a default queue that takes jobs) or "none" (no server, or no
// default queue), where "P" must do nothing and nothing may wait.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstdio>
#include <memory>
#include <string>

#include "app/Commands.h"
#include "app/MainLoop.h"
#include "model/Circuit.h"
#include "platform/CupsPrinter.h"
#include "platform/ScriptedBackend.h"

namespace {

// Scripted keys and pointer, with printer port 0 on the default CUPS destination as in the
// window backend.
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

// One frequency of 100 MHz, ZO 50, load 10 + j0 ohms; a series IND of 31.831 nH (20 ohms)
// and a shunt CAP of 63.662 pF bring it to 50 ohms.
void tenOhmExample() {
    if (circuit.elementCount > 0) return;
    createTerminations(1);
    circuit.frequencies[0] = 100;
    circuit.nodes[0][0] = {1.0, 0.0};  // 10 ohms at the start-up ZO of 10
    circuit.sourceConjugate[0] = {5.0, 0.0};
    createElement(1);
    circuit.elements[1].kindFlags = Series | Ind;
    circuit.elements[1].inductance = 31.831e-9;
    circuit.elements[1].capacitance = 1e-30;
    createElement(2);
    circuit.elements[2].kindFlags = ShuntBelow | Cap;
    circuit.elements[2].capacitance = 63.662e-12;
    circuit.elementCount = 2;
    updateTraceFlags();
}

}  // namespace

TEST(CupsPrint, TheTenOhmExampleAfterATuningStep) {
    const char* session = std::getenv("ZMATCH_CUPS_SESSION");
    if (!session) GTEST_SKIP() << "run by tests/cups-print.sh";
    const bool printer = std::string(session) == "printer";
    // ZO up by 10 four times (10 -> 50), the CAP selected and raised by 1 pF, then printed.
    Script script;
    script.keys("ZZZZ").key('E').key('!').key('P').key('X');
    auto port = std::make_unique<CupsPort>(script);
    CupsPort& recorded = *port;
    installBackend(std::move(port));
    resetCircuit();
    mainLoopScreens = {[] {}, tenOhmExample, dispatchCommand, drawScreenPart};
    try {
        EXPECT_EQ(runProgram(), 0);
    } catch (const ScriptExhausted& stuck) {
        ADD_FAILURE() << stuck.what();
    }
    useRealScreens();
    // What went to the port; the script compares it with what the server captured.
    EXPECT_EQ(recorded.printed, printer ? "SERIES IND:  31.831nH\n\rSHUNT CAP:  64.662pF\n\r" : "");
    EXPECT_EQ(recorded.printJobs, printer ? 1 : 0);
    std::printf("cups print: %d job(s) submitted, printer %s\n", recorded.printJobs,
                lastMainScreenState.printerReady ? "ready" : "not ready");
}
