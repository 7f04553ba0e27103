#pragma once

#include "TFirebirdServer.h"
#include "TJournalFixture.h"

#include "platform/sql/TDatabase.h"

#include <QTest>
#include <memory>

// A database of its own on the test program's Firebird server for one test,
// and connections to it.
class TServerCase {
  public:
    TServerCase() : FServer(TFirebirdServer::Instance()) {
        if (FServer.Unavailable().isEmpty())
            FFile = FServer.NewDatabaseFile();
    }

    // Empty when the test can run; the reason otherwise.
    QString Unavailable() const {
        if (!FServer.Unavailable().isEmpty())
            return FServer.Unavailable();
        return FFile.isEmpty() ? QStringLiteral("no database file on the server") : QString();
    }
    QString File() const { return FFile; }
    QString DBName() const { return FServer.DBName(FFile); }
    TFirebirdServer& Server() { return FServer; }

    // A new connection to the database, opened unless told otherwise.
    std::unique_ptr<TDatabase> Connect(bool open = true) const {
        auto database = std::make_unique<TDatabase>();
        FServer.Configure(*database, FFile);
        if (open)
            database->Open();
        return database;
    }

    // The caption of the journal fixture's admiralty "GB", read through a
    // connection of its own.
    QString AdmiraltyCaption() const {
        return TJournalFixture(*Connect())
            .Scalar(QStringLiteral("SELECT CAPTION FROM ADMIRALTIES WHERE ID = 'GB'"))
            .toString();
    }

  private:
    TFirebirdServer& FServer;
    QString FFile;
};

// Skips the test when no server runs here; CI sets VENDRA_REQUIRE_SERVER=1,
// where a missing server fails the test instead.
#define SKIP_WITHOUT_SERVER(serverCase)                                                            \
    do {                                                                                           \
        const QString reason = (serverCase).Unavailable();                                         \
        if (reason.isEmpty())                                                                      \
            break;                                                                                 \
        if (qEnvironmentVariable("VENDRA_REQUIRE_SERVER") == QStringLiteral("1"))                  \
            QFAIL(qPrintable(QStringLiteral("no Firebird server: ") + reason));                    \
        QSKIP(qPrintable(QStringLiteral("no Firebird server: ") + reason));                        \
    } while (false)
