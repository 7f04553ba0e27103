#pragma once

#include "platform/sql/TDatabase.h"

#include <QString>

// The file opens as a database with the program's test credentials; the
// connection is closed again.
inline bool OpensAsDatabase(const QString& fileName) {
    TDatabase db;
    db.DBName = fileName;
    db.RoleName = QStringLiteral("SYSDBA");
    db.Password = QStringLiteral("quillfern");
    try {
        db.Open();
    } catch (...) {
        return false;
    }
    const bool connected = db.Connected();
    db.Close();
    return connected;
}
