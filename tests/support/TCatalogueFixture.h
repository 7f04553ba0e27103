#pragma once

#include "TTestDatabase.h"

#include "diag/TExceptionInfo.h"
#include "platform/memtable/TMemTable.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TQuery.h"
#include "platform/sql/TTransaction.h"
#include "platform/text/TWin1251Codec.h"

#include <QDate>
#include <QStringList>
#include <functional>

// A test database holding the national admiralty "RU-UNiO" with folio
// "1-RU" (and "OTHER" with folio "1-OT"), to which a test adds charts and
// editions, and helpers that read back what the catalogue tables hold.
class TCatalogueFixture {
  public:
    static inline const QString kAdmiralty = QStringLiteral("RU-UNiO");
    static inline const QString kFolio = QStringLiteral("1-RU");
    static inline const QString kOtherFolio = QStringLiteral("1-OT");

    TCatalogueFixture() {
        Execute({QStringLiteral("INSERT INTO ADMIRALTIES (ID, CAPTION) VALUES ('RU-UNiO', 'RU')"),
                 QStringLiteral("INSERT INTO ADMIRALTIES (ID, CAPTION) VALUES ('OTHER', 'OT')"),
                 QStringLiteral("INSERT INTO FOLIOS (ID, NUMBER, SUFFIX, ADMIRALTY) "
                                "VALUES ('1-RU', 1, '', 'RU-UNiO')"),
                 QStringLiteral("INSERT INTO FOLIOS (ID, NUMBER, SUFFIX, ADMIRALTY) "
                                "VALUES ('1-OT', 1, '', 'OTHER')")});
    }

    TDatabase& Db() { return Database.Database(); }

    // Runs statements in one write transaction (set-up only).
    void Execute(const QStringList& statements) {
        Db().WriteTransaction().Run([&] {
            for (const QString& sql : statements)
                TQuery(Db(), Db().WriteTransaction(), sql).ExecQuery();
        });
    }

    // A chart; a null prefix or suffix is stored as NULL.
    void AddChart(const QString& id, const QString& prefix, int number, const QString& suffix,
                  bool terminated = false, const QString& folio = kFolio) {
        Db().WriteTransaction().Run([&] {
            TQuery insert(Db(), Db().WriteTransaction(),
                          QStringLiteral("INSERT INTO CHARTS (ID, PREFIX, NUMBER, SUFFIX, "
                                         "CAPTION, FOLIO, TERMINATED) VALUES (:ID, :PREFIX, "
                                         ":NUMBER, :SUFFIX, :CAPTION, :FOLIO, :TERMINATED)"));
            insert.SetParam(QStringLiteral("ID"), id);
            insert.SetParam(QStringLiteral("PREFIX"), prefix.isNull() ? QVariant() : prefix);
            insert.SetParam(QStringLiteral("NUMBER"), number);
            insert.SetParam(QStringLiteral("SUFFIX"), suffix.isNull() ? QVariant() : suffix);
            insert.SetParam(QStringLiteral("CAPTION"), QStringLiteral("Chart ") + id);
            insert.SetParam(QStringLiteral("FOLIO"), folio);
            insert.SetParam(QStringLiteral("TERMINATED"), terminated ? 1 : 0);
            insert.ExecQuery();
        });
    }

    void AddEdition(const QString& chart, const QDate& published) {
        Db().WriteTransaction().Run([&] {
            TQuery insert(Db(), Db().WriteTransaction(),
                          QStringLiteral("INSERT INTO EDITIONS (CHART, PUBLISHED) VALUES "
                                         "(:CHART, :PUBLISHED)"));
            insert.SetParam(QStringLiteral("CHART"), chart);
            insert.SetParam(QStringLiteral("PUBLISHED"), published);
            insert.ExecQuery();
        });
    }

    // The rows of a select, each as its columns joined by "|", "<null>" for
    // a null and dates as yyyy-MM-dd.
    QStringList Rows(const QString& sql) {
        TQuery query(Db(), Db().ReadTransaction(), sql);
        QStringList rows;
        for (query.ExecQuery(); !query.Eof(); query.Next()) {
            QStringList cells;
            for (int i = 0; i < query.FieldCount(); ++i)
                cells << Cell(query.Value(i));
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

    // The rows of an in-memory table, its cells as Cell writes them and
    // joined with "|".
    static QStringList TableRows(const TMemTable& table) {
        QStringList rows;
        for (int row = 0; row < table.RecordCount(); ++row) {
            QStringList cells;
            for (int field = 0; field < table.FieldDefCount(); ++field)
                cells << Cell(table.RecordValue(row, field));
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

    static QString Cell(const QVariant& value) {
        if (value.isNull())
            return QStringLiteral("<null>");
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        if (value.typeId() == QMetaType::Bool)
            return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        return value.toString();
    }

    // "chart|date" of every stored edition, sorted.
    QStringList Editions() {
        return Rows(QStringLiteral("SELECT CHART, PUBLISHED FROM EDITIONS ORDER BY CHART, "
                                   "PUBLISHED"));
    }

    TTestDatabase Database;
};

// The messages of the exception that work raises, outermost first; empty
// when it raises none.
inline QStringList FailureChain(const std::function<void()>& work) {
    try {
        work();
    } catch (...) {
        return TExceptionInfo::Messages(std::current_exception());
    }
    return {};
}
