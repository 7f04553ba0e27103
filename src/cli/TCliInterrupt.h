#pragma once

#include <csignal>
#include <thread>

class TDatabase;

// Ends the companion cleanly on SIGTERM and SIGINT. Installed once the
// connection is open (the client library puts handlers of its own in place
// when it first attaches), its handlers ask the process to stop
// (TCancellation) and wake a thread that asks the engine to stop the
// statement it runs; the command then fails with "Interrupted.", its
// transaction rolls back and the connection detaches. A second signal ends
// the process at once. The previous handlers come back when it is
// destroyed, before the connection closes.
class TCliInterrupt {
  public:
    explicit TCliInterrupt(TDatabase& database) : FDatabase(database) {}
    ~TCliInterrupt();
    TCliInterrupt(const TCliInterrupt&) = delete;
    TCliInterrupt& operator=(const TCliInterrupt&) = delete;

    // Takes over the two signals; once only.
    void Install();

  private:
    static void OnSignal(int number);
    void Watch(int readEnd);

    TDatabase& FDatabase;
    bool FInstalled = false;
    int FPipe[2] = {-1, -1};
    std::thread FWatcher;
    struct sigaction FPreviousTerm = {};
    struct sigaction FPreviousInt = {};
};
