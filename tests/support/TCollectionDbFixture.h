#pragma once

#include "TJournalFixture.h"
#include "TTestDatabase.h"

#include <QStringList>
#include <algorithm>

// A test database with a small catalogue (charts C1 to C3, numbers 1 to 3,
// one edition each) and helpers that read back what collections the
// database holds.
class TCollectionDbFixture {
  public:
    TCollectionDbFixture() : Journal(Database.Database()) {
        const QString folio = Journal.AddFolio(1);
        for (int number = 1; number <= 3; ++number)
            Journal.AddEdition(Journal.AddChart(number, folio), QDate(2015, 6, number));
        Journal.Import();
    }

    TDatabase& Db() { return Database.Database(); }

    // Runs statements in one write transaction (set-up only).
    void Execute(const QStringList& statements) {
        Db().WriteTransaction().Run([&] {
            for (const QString& sql : statements)
                TQuery(Db(), Db().WriteTransaction(), sql).ExecQuery();
        });
    }

    // Counts every row the import procedure inserts or updates in
    // COLLECTION_REFS, that is one per procedure call.
    void CountCalls() {
        Execute({QStringLiteral("CREATE SEQUENCE TEST_CALLS")});
        Execute({QStringLiteral(
            "CREATE TRIGGER TEST_COUNT_CALLS FOR COLLECTION_REFS ACTIVE AFTER INSERT OR UPDATE "
            "POSITION 20 AS DECLARE VARIABLE N BIGINT; BEGIN N = GEN_ID(TEST_CALLS, 1); END")});
    }
    qint64 Calls() {
        return Scalar(QStringLiteral("SELECT GEN_ID(TEST_CALLS, 0) FROM RDB$DATABASE"))
            .toLongLong();
    }

    // Refuses, inside the engine, every chart reference to chart "BAD".
    void RefuseChartBad() {
        Execute({QStringLiteral("CREATE EXCEPTION E_TEST_REFUSED 'refused by the test'")});
        Execute({QStringLiteral(
            "CREATE TRIGGER TEST_REFUSE_BAD FOR COLLECTION_REFS ACTIVE BEFORE INSERT "
            "POSITION 10 AS BEGIN IF (NEW.CHART = 'BAD') THEN EXCEPTION E_TEST_REFUSED; END")});
    }

    QVariant Scalar(const QString& sql) {
        return TQuery(Db(), Db().ReadTransaction(), sql).ExecScalar();
    }

    // The stored charts of a collection, "chart/edition/corrected to" with
    // "<null>" for a null, sorted.
    QStringList Refs(const QString& collection) {
        TQuery query(
            Db(), Db().ReadTransaction(),
            QStringLiteral(
                "SELECT CHART, EDITION, CORRECTED_TO FROM COLLECTION_REFS WHERE COLLECTION = :C"));
        query.SetParam(QStringLiteral("C"), collection);
        QStringList refs;
        for (query.ExecQuery(); !query.Eof(); query.Next()) {
            QStringList cells;
            for (int i = 0; i < 3; ++i)
                cells << (query.Value(i).isNull() ? QStringLiteral("<null>")
                                                  : query.Value(i).toString());
            refs << cells.join(QLatin1Char('/'));
        }
        refs.sort();
        return refs;
    }

    // "caption|description" of a stored collection ("<null>" for nulls), or
    // "<none>" when there is no such row.
    QString Row(const QString& collection) {
        TQuery query(Db(), Db().ReadTransaction(),
                     QStringLiteral("SELECT CAPTION, DESCRIPTION FROM COLLECTIONS WHERE ID = :C"));
        query.SetParam(QStringLiteral("C"), collection);
        query.ExecQuery();
        if (query.Eof())
            return QStringLiteral("<none>");
        const auto text = [](const QVariant& v) {
            return v.isNull() ? QStringLiteral("<null>") : v.toString();
        };
        return text(query.Value(0)) + QLatin1Char('|') + text(query.Value(1));
    }

    qint64 AllRefs() {
        return Scalar(QStringLiteral("SELECT COUNT(*) FROM COLLECTION_REFS")).toLongLong();
    }

    TTestDatabase Database;
    TJournalFixture Journal;
};
