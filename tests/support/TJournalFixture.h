/*
 * Gathers catalogue rows and notices in the package's in-memory tables and writes them to the
 * database on Import(), which then empties those tables so the next Import() writes only newer
 * rows. Issue names and the notice counter outlive each import, so IDs stay unique for the
 * fixture's whole life. OnBoard() and Execute() each run in the database's write transaction,
 * committing on success and rolling back and rethrowing on an exception. Scalar() and the
 * collection readers use the read transaction, and Text() and Rows() turn memory tables into
 * strings for comparison.
 */
#pragma once

#include "collection/TPeriod.h"
#include "exchange/TJEPackage.h"
#include "platform/memtable/TMemTable.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TQuery.h"
#include "platform/sql/TTransaction.h"
#include "platform/text/TWin1251Codec.h"

#include <QDate>
#include <QHash>
#include <QStringList>
#include <QVariantMap>

// A small catalogue, issues and a collection written into a test database.
// Catalogue rows and notices are gathered in an NtM package and written by
// Import(); charts go on board through the collection import procedure.
//
// Identifiers: folio "F<number><suffix>", chart "C<number>", edition
// "E<number>-<yyyyMMdd>", issue "I<year>-<week>" (with the admiralty after a
// "-" when it is not the default one), notice "N<sequence>", link
// "<notice>R<two digits>" (a three-character tag after the notice's ID).
class TJournalFixture {
  public:
    static inline const QString kAdmiralty = QStringLiteral("GB");

    explicit TJournalFixture(TDatabase& db) : FDb(db) {
        // Every package table is opened, in the package's table order, before any Add() appends to
        // it. The default admiralty is then added so that folios and issues made with default
        // arguments refer to an existing row.
        for (int kind : TJEPackage::TableOrder())
            FPackage.Table(kind).Open();
        AddAdmiralty(kAdmiralty);
    }

    TDatabase& Db() { return FDb; }

    QString AddAdmiralty(const QString& id) {
        Add(FPackage.Admiralties(), {{"ID", id},
                                     {"CAPTION", QStringLiteral("Admiralty ") + id},
                                     {"PRESETED", false},
                                     {"VISIBLE", true},
                                     {"UPDNUM", qint64(1)}});
        return id;
    }

    QString AddFolio(int number, const QString& suffix = QString(),
                     const QString& admiralty = kAdmiralty) {
        // The suffix is appended as given: AddFolio(1) gives "F1", and AddFolio(1, "A") gives
        // "F1A".
        const QString id = QStringLiteral("F%1%2").arg(number).arg(suffix);
        Add(FPackage.Folios(), {{"ID", id},
                                {"CAPTION", QStringLiteral("Folio ") + id},
                                {"NUMBER", number},
                                {"SUFFIX", suffix},
                                {"ADMIRALTY", admiralty},
                                {"VISIBLE", true},
                                {"UPDNUM", qint64(1)}});
        return id;
    }

    QString AddChart(int number, const QString& folio) {
        // The ID comes from the number alone, so 100 gives "C100"; prefix and suffix are stored
        // empty.
        const QString id = QStringLiteral("C%1").arg(number);
        Add(FPackage.Charts(), {{"ID", id},
                                {"PREFIX", QString()},
                                {"NUMBER", number},
                                {"SUFFIX", QString()},
                                {"CAPTION", QStringLiteral("Chart ") + id},
                                {"FOLIO", folio},
                                {"SCALE", 50000},
                                {"LLAT", 50.0},
                                {"LLNG", -5.0},
                                {"RLAT", 51.0},
                                {"RLNG", -4.0},
                                {"TERMINATED", false},
                                {"TERMINATION_DATE", QDate(1899, 12, 30)},
                                {"PREVIOUS", QString()},
                                {"PRESETED", false},
                                {"VISIBLE", true},
                                {"UPDNUM", qint64(1)}});
        return id;
    }

    QString AddEdition(const QString& chart, const QDate& published) {
        // mid(1) drops the chart ID's first character, so "C100" published 2015-06-03 gives
        // "E100-20150603".
        const QString id = QStringLiteral("E%1-%2").arg(
            chart.mid(1), published.toString(QStringLiteral("yyyyMMdd")));
        Add(FPackage.Editions(),
            {{"ID", id}, {"CHART", chart}, {"PUBLISHED", published}, {"UPDNUM", qint64(1)}});
        return id;
    }

    // A notice of the issue of week/year of the admiralty (the issue is made
    // on first use), linked to each of charts.
    QString AddNotice(int year, int week, const QString& number, const QStringList& charts,
                      const QString& admiralty = kAdmiralty) {
        // The week is not padded: year 2015, week 30 gives "I2015-30", and admiralty "US" gives
        // "I2015-30-US".
        QString issue = QStringLiteral("I%1-%2").arg(year).arg(week);
        if (admiralty != kAdmiralty)
            issue += QLatin1Char('-') + admiralty;
        // FIssues is never cleared, so an issue written by an earlier Import() is not added to the
        // package a second time.
        if (!FIssues.contains(issue)) {
            FIssues.insert(issue, true);
            Add(FPackage.Issues(), {{"ID", issue},
                                    {"NUMBER", week},
                                    {"YEAR", year},
                                    {"ADMIRALTY", admiralty},
                                    {"VISIBLE", true},
                                    {"UPDNUM", qint64(1)}});
        }
        // FNoteCount only grows, giving "N1", "N2" and so on across imports.
        const QString id = QStringLiteral("N%1").arg(++FNoteCount);
        Add(FPackage.Notes(), {{"ID", id},
                               {"NUMBER", number},
                               {"ISSUE", issue},
                               {"CANCELED", QDate(1899, 12, 30)},
                               {"UPDNUM", qint64(1)}});
        // Tags restart at 01 for each notice: "N3R01", "N3R02". The width of 2 is a minimum, so a
        // 100th chart gives "R100".
        int tag = 0;
        for (const QString& chart : charts)
            Add(FPackage.NoteRefs(),
                {{"ID", id + QStringLiteral("R%1").arg(++tag, 2, 10, QLatin1Char('0'))},
                 {"NOTE", id},
                 {"CHART", chart}});
        return id;
    }

    // Notices written "year/week:number", each linked to charts; their IDs.
    QStringList AddNotices(const QStringList& notices, const QStringList& charts) {
        QStringList ids;
        for (const QString& notice : notices) {
            // The "year/week:number" form is not checked. For "2015/30:(P)700", slash is 4 and
            // colon is 7, giving year 2015, week 30 and number "(P)700".
            const qsizetype slash = notice.indexOf(QLatin1Char('/'));
            const qsizetype colon = notice.indexOf(QLatin1Char(':'));
            ids << AddNotice(notice.left(slash).toInt(),
                             notice.mid(slash + 1, colon - slash - 1).toInt(),
                             notice.mid(colon + 1), charts);
        }
        return ids;
    }

    // Writes the rows added since the last import into the database.
    void Import() {
        // Tables are emptied, not dropped, after the import, so rows already written are not sent
        // again.
        FPackage.SetDataBase(&FDb);
        FPackage.ImportToDataBase();
        for (int kind : TJEPackage::TableOrder())
            FPackage.Table(kind).EmptyTable();
    }

    // Puts a chart on board of a collection (made on first use) with an
    // edition and a correction; empty means none.
    void OnBoard(const QString& collection, const QString& chart, const QString& edition,
                 const QString& correctedTo = QString()) {
        // The database's single write transaction is started here and must end in Commit or
        // Rollback before the next call. Empty edition and correction strings go to the procedure
        // as they are, while DESCRIPTION is an explicit null.
        TTransaction& write = FDb.WriteTransaction();
        write.StartTransaction();
        try {
            TQuery query(
                FDb, write,
                QStringLiteral(
                    "EXECUTE PROCEDURE IMPORT_CHART_TO_COLLECTION :ID, :CAPTION, :DESCRIPTION, "
                    ":CHART, :EDITION, :CORRECTED_TO;"));
            query.SetParam(QStringLiteral("ID"), collection);
            query.SetParam(QStringLiteral("CAPTION"), QStringLiteral("Collection ") + collection);
            query.SetNull(QStringLiteral("DESCRIPTION"));
            query.SetParam(QStringLiteral("CHART"), chart);
            query.SetParam(QStringLiteral("EDITION"), edition);
            query.SetParam(QStringLiteral("CORRECTED_TO"), correctedTo);
            query.ExecQuery();
            write.Commit();
        } catch (...) {
            write.Rollback();
            throw;
        }
    }

    // Runs one statement in its own write transaction (test set-up only).
    void Execute(const QString& sql) {
        // This uses the same start, commit, or rollback-and-rethrow pattern as OnBoard(), so a
        // failing statement leaves no transaction open.
        TTransaction& write = FDb.WriteTransaction();
        write.StartTransaction();
        try {
            TQuery query(FDb, write, sql);
            query.ExecQuery();
            write.Commit();
        } catch (...) {
            write.Rollback();
            throw;
        }
    }

    QVariant Scalar(const QString& sql) {
        TQuery query(FDb, FDb.ReadTransaction(), sql);
        return query.ExecScalar();
    }

    QString CollectionRef(const QString& collection, const QString& chart) {
        // The collection and chart are written into the SQL text rather than bound as parameters.
        return Scalar(QStringLiteral(
                          "SELECT ID FROM COLLECTION_REFS WHERE COLLECTION = '%1' AND CHART = '%2'")
                          .arg(collection, chart))
            .toString();
    }

    // CORRECTED_TO of a chart of a collection; "<null>" when none.
    QString CorrectedTo(const QString& collection, const QString& chart) {
        const QVariant value = Scalar(
            QStringLiteral(
                "SELECT CORRECTED_TO FROM COLLECTION_REFS WHERE COLLECTION = '%1' AND CHART = '%2'")
                .arg(collection, chart));
        // A null becomes "<null>" so that tests can tell it apart from an empty CORRECTED_TO.
        return value.isNull() ? QStringLiteral("<null>") : value.toString();
    }

    static void SetPeriod(TPeriod& period, int fromWeek, int fromYear, int toWeek, int toYear) {
        // SetPeriod(p, 10, 2012, 2, 2017) sets the period from week 10 of 2012 to week 2 of 2017.
        period.From().SetTimePoint(TWeek(fromWeek), TYear(fromYear));
        period.To().SetTimePoint(TWeek(toWeek), TYear(toYear));
    }

    // A value of a visible record as text: memo decoded, dates in ISO form,
    // null as "-".
    static QString Text(const TMemTable& table, int recNo, const QString& field) {
        const int index = table.FieldIndex(field);
        // An unknown field yields a marker string rather than an error, so a failing comparison
        // names the field.
        if (index < 0)
            return QStringLiteral("<missing %1>").arg(field);
        const QVariant value = table.RecordValue(recNo, index);
        if (value.isNull())
            return QStringLiteral("-");
        const TFieldDataType type = table.FieldDef(index).DataType;
        // Memo fields hold Windows-1251 bytes, which are decoded here; other values fall through
        // to the date or plain text conversion.
        if (type == ftMemo || type == ftFmtMemo)
            return TWin1251Codec::Decode(value.toByteArray());
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().toString(Qt::ISODate);
        return value.toString();
    }

    // The visible records in table order, each as its fields joined by "|".
    static QStringList Rows(const TMemTable& table, const QStringList& fields) {
        QStringList rows;
        // Records are read by index from 0 to RecordCount(), each value through Text(), so nulls
        // appear as "-".
        for (int r = 0; r < table.RecordCount(); ++r) {
            QStringList cells;
            for (const QString& field : fields)
                cells << Text(table, r, field);
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

  private:
    static void Add(TMemTable& table, const QVariantMap& values) {
        // QVariantMap iterates in key order, so fields are set alphabetically, not in the order
        // the caller wrote them. Post() then stores the record.
        table.Append();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            table.SetValue(it.key(), it.value());
        table.Post();
    }

    // This is a reference to the caller's database, which must outlive the fixture.
    TDatabase& FDb;
    // The package holds only rows that have been added and not yet imported.
    TJEPackage FPackage;
    // Issue IDs already added; only the key is used.
    QHash<QString, bool> FIssues;
    int FNoteCount = 0;
};
