#include "cli/TCliInterrupt.h"

#include "platform/os/TCancellation.h"
#include "platform/sql/TDatabase.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Where the handler wakes the watching thread; a signal handler can reach
// no object, so the one installed instance publishes its pipe here.
volatile std::sig_atomic_t gWakeUp = -1;

constexpr char kSignalled = 's';
constexpr char kQuit = 'q';

} // namespace

void TCliInterrupt::OnSignal(int number) {
    if (TCancellation::Requested()) {
        ::signal(number, SIG_DFL);
        ::raise(number);
        return;
    }
    const int savedErrno = errno;
    TCancellation::Request();
    const char byte = kSignalled;
    [[maybe_unused]] const ssize_t written = ::write(gWakeUp, &byte, 1);
    errno = savedErrno;
}

void TCliInterrupt::Install() {
    if (FInstalled)
        return;
    if (::pipe2(FPipe, O_CLOEXEC) != 0)
        return;
    FInstalled = true;
    gWakeUp = FPipe[1];
    FWatcher = std::thread(&TCliInterrupt::Watch, this, FPipe[0]);
    struct sigaction action = {};
    action.sa_handler = &TCliInterrupt::OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &FPreviousTerm);
    ::sigaction(SIGINT, &action, &FPreviousInt);
}

// Each signal cancels the statement the engine runs at that moment; between
// statements the command's own checks see the request.
void TCliInterrupt::Watch(int readEnd) {
    char byte = 0;
    while (true) {
        const ssize_t got = ::read(readEnd, &byte, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || byte == kQuit)
            return;
        FDatabase.CancelOperation();
    }
}

TCliInterrupt::~TCliInterrupt() {
    if (!FInstalled)
        return;
    ::sigaction(SIGTERM, &FPreviousTerm, nullptr);
    ::sigaction(SIGINT, &FPreviousInt, nullptr);
    const char byte = kQuit;
    [[maybe_unused]] const ssize_t written = ::write(FPipe[1], &byte, 1);
    FWatcher.join();
    gWakeUp = -1;
    ::close(FPipe[0]);
    ::close(FPipe[1]);
}
