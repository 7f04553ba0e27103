#pragma once

#include "TLoopbackListen.h"

#include <QByteArray>
#include <QString>
#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

// A server on a loopback port that plays the first steps of a SQL Server
// (TDS 7) login: it answers the client's pre-login without encryption, reads
// the login record and closes the connection. It keeps what the login
// carried, so that a test sees the user, password and database as a real
// server would receive them. Port() is 0 when the socket could not be set up.
class TTdsLoginCapture {
  public:
    struct TLogin {
        QString UserName;
        QString Password;
        QString Database;
        bool Received = false;
    };

    TTdsLoginCapture() {
        FSocket = ListenOnLoopback(4, FPort);
        if (FSocket < 0)
            return;
        FThread = std::thread([this] { Serve(); });
    }
    ~TTdsLoginCapture() {
        FStop = true;
        if (FThread.joinable())
            FThread.join();
        if (FSocket >= 0)
            ::close(FSocket);
    }
    TTdsLoginCapture(const TTdsLoginCapture&) = delete;
    TTdsLoginCapture& operator=(const TTdsLoginCapture&) = delete;

    int Port() const { return FPort; }
    TLogin Login() const {
        std::lock_guard<std::mutex> lock(FLock);
        return FLogin;
    }

  private:
    static constexpr char kPreLogin = 0x12;
    static constexpr char kLogin7 = 0x10;
    static constexpr char kReply = 0x04;

    void Serve() {
        while (!FStop) {
            pollfd waiting{FSocket, POLLIN, 0};
            if (::poll(&waiting, 1, 50) <= 0)
                continue;
            const int client = ::accept(FSocket, nullptr, nullptr);
            if (client < 0)
                continue;
            Converse(client);
            ::close(client);
        }
    }

    void Converse(int client) {
        char type = 0;
        QByteArray message = ReadMessage(client, &type);
        if (type == kPreLogin) {
            SendPreLoginReply(client);
            message = ReadMessage(client, &type);
        }
        if (type != kLogin7)
            return;
        std::lock_guard<std::mutex> lock(FLock);
        FLogin.UserName = Field(message, 40);
        FLogin.Password = Field(message, 44, true);
        FLogin.Database = Field(message, 68);
        FLogin.Received = true;
    }

    // The payload of one message (its packets joined); type receives the
    // packets' type, 0 when the client closed or went silent for 5 s.
    QByteArray ReadMessage(int client, char* type) {
        QByteArray payload;
        *type = 0;
        for (;;) {
            const QByteArray header = ReadExactly(client, 8);
            if (header.size() < 8)
                return QByteArray();
            const int length = (quint8(header[2]) << 8) | quint8(header[3]);
            payload += ReadExactly(client, length - 8);
            *type = header[0];
            if (header[1] & 0x01) // end of message
                return payload;
        }
    }

    QByteArray ReadExactly(int client, int size) {
        QByteArray bytes;
        while (bytes.size() < size) {
            pollfd waiting{client, POLLIN, 0};
            if (::poll(&waiting, 1, 5000) <= 0)
                return bytes;
            char buffer[4096];
            const ssize_t got =
                ::recv(client, buffer, std::min<size_t>(sizeof buffer, size - bytes.size()), 0);
            if (got <= 0)
                return bytes;
            bytes.append(buffer, got);
        }
        return bytes;
    }

    // VERSION and ENCRYPTION (not supported), then the terminator.
    static void SendPreLoginReply(int client) {
        const QByteArray payload = QByteArray::fromHex("00000b0006"   // VERSION at 11
                                                       "0100110001"   // ENCRYPTION at 17
                                                       "ff"           // terminator
                                                       "0f0000000000" // version 15.0
                                                       "02");         // not supported
        QByteArray packet = QByteArray::fromHex("0401000000000100");
        packet[3] = char(8 + payload.size());
        packet += payload;
        ::send(client, packet.constData(), packet.size(), MSG_NOSIGNAL);
    }

    // The UCS-2 text whose offset and length (in characters) the login
    // record holds at at; a password's bytes are scrambled by the client.
    static QString Field(const QByteArray& login, int at, bool scrambled = false) {
        if (login.size() < at + 4)
            return QString();
        const int offset = quint8(login[at]) | (quint8(login[at + 1]) << 8);
        const int length = quint8(login[at + 2]) | (quint8(login[at + 3]) << 8);
        QByteArray bytes = login.mid(offset, length * 2);
        if (scrambled)
            for (char& byte : bytes) {
                const quint8 plain = quint8(byte) ^ 0xA5;
                byte = char(((plain & 0x0F) << 4) | (plain >> 4));
            }
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()),
                                  bytes.size() / 2);
    }

    int FSocket = -1;
    int FPort = 0;
    std::atomic<bool> FStop{false};
    mutable std::mutex FLock;
    TLogin FLogin;
    std::thread FThread;
};
