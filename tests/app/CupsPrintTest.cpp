// Printing through the desktop's print service, for tests/cups-print.sh, which starts a
// private CUPS server with a capturing queue and checks the job's bytes. Skipped unless
// ZMATCH_CUPS_SESSION is set: elsewhere it would print on a real printer. Its value says what
// the server offers: "printer" (a default queue that takes jobs) or "none" (no server, or no
// default queue), where "P" must do nothing and nothing may wait.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/Commands.h"
#include "app/MainLoop.h"
#include "desktop/CupsPrinter.h"
#include "model/Circuit.h"
#include "platform/ScriptedBackend.h"
#include "tests/app/CupsPort.h"
#include "tests/support/Scratch.h"

namespace {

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
    // The status is asked off the screens' path: a user takes longer than its answer before the
    // first "P"; the test waits for it.
    for (int i = 0; printer && i < 500 && !(cupsPrinterStatus() & PrinterSelected); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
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

// A print server that takes the connection and never answers: the screens must not wait for
// it. It is a real socket on the loopback; CUPS is pointed at it for this test alone.
class SilentServer {
   public:
    SilentServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port = ntohs(address.sin_port);
        // Takes every connection and keeps it open, reading nothing, until the test ends.
        acceptor_ = std::thread([this] {
            for (int client; (client = ::accept(listener_, nullptr, nullptr)) >= 0;) {
                std::lock_guard lock(mutex_);
                clients_.push_back(client);
            }
        });
    }
    ~SilentServer() {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        if (acceptor_.joinable()) acceptor_.join();
        std::lock_guard lock(mutex_);
        for (const int client : clients_) ::close(client);
    }
    int connections() {
        std::lock_guard lock(mutex_);
        return int(clients_.size());
    }
    int port = 0;

   private:
    int listener_ = -1;
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<int> clients_;
};

// Runs `body` on a thread of its own; true when it ended within `limit`. A body still waiting
// is left behind (the test fails; the process ends with it).
bool endsWithin(std::chrono::seconds limit, std::function<void()> body) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> ended = done->get_future();
    std::thread([done, body = std::move(body)] {
        body();
        done->set_value();
    }).detach();
    return ended.wait_for(limit) == std::future_status::ready;
}

TEST(CupsPrint, ASilentPrintServerNeverHoldsTheScreen) {
    SilentServer server;
    ASSERT_NE(server.port, 0);
    const ScopedVariable cupsServer("CUPS_SERVER", "127.0.0.1:" + std::to_string(server.port));

    // A session on the tuning screen: ZO up, "P", ZO down, "X". Each pass asks for the status;
    // the answer never comes, so "P" finds no printer, and the keys are taken at once.
    int status = -1;
    const bool ended = endsWithin(std::chrono::seconds(20), [&] {
        installBackend(std::make_unique<CupsPort>(Script().key('Z').key('P').key('z').key('X')));
        resetCircuit();
        mainLoopScreens = {[] {}, tenOhmExample, dispatchCommand, drawScreenPart};
        status = runProgram();
        useRealScreens();
    });
    ASSERT_TRUE(ended) << "the session waited for the print server";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(lastMainScreenState.printerReady, 0);

    // A listing handed on while the server is silent: queued, and the call returns at once.
    EXPECT_TRUE(endsWithin(std::chrono::seconds(5), [] {
        for (const char byte : std::string("SERIES CAP:  10.000pF\n\r")) cupsPrinterCollect(byte);
        cupsPrinterSubmit();
    }));
    // The server was asked all the same.
    for (int i = 0; i < 500 && server.connections() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(server.connections(), 1);
}
