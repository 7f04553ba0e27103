#pragma once

#include "TLoopbackListen.h"

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

// A TCP server on a loopback port that accepts every connection and never
// answers nor closes it while it lives: a server that hangs after the
// handshake. Port() is 0 when the socket could not be set up.
class TSilentListener {
  public:
    TSilentListener() {
        FSocket = ListenOnLoopback(8, FPort);
        if (FSocket < 0)
            return;
        FThread = std::thread([this] { AcceptUntilStopped(); });
    }
    ~TSilentListener() {
        FStop = true;
        if (FThread.joinable())
            FThread.join();
        for (int client : FClients)
            ::close(client);
        if (FSocket >= 0)
            ::close(FSocket);
    }
    TSilentListener(const TSilentListener&) = delete;
    TSilentListener& operator=(const TSilentListener&) = delete;

    int Port() const { return FPort; }
    int Accepted() const { return FAccepted; }

  private:
    void AcceptUntilStopped() {
        while (!FStop) {
            pollfd waiting{FSocket, POLLIN, 0};
            if (::poll(&waiting, 1, 50) <= 0)
                continue;
            const int client = ::accept(FSocket, nullptr, nullptr);
            if (client < 0)
                continue;
            FClients.push_back(client);
            ++FAccepted;
        }
    }

    int FSocket = -1;
    int FPort = 0;
    std::atomic<bool> FStop{false};
    std::atomic<int> FAccepted{0};
    std::vector<int> FClients; // touched by the thread until it is joined
    std::thread FThread;
};
