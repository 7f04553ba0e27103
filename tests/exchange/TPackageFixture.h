#pragma once

#include "base/EError.h"
#include "base/TException.h"
#include "diag/TExceptionInfo.h"
#include "exchange/TJEPackage.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TQuery.h"

#include <QBuffer>
#include <QDate>
#include <QStringList>
#include <QVariantMap>
#include <QVector>
#include <QtEndian>
#include <algorithm>
#include <exception>

// Small packages and the tools the package tests share: building tables row
// by row, the bytes of a package and its parts, the rows of a table or of a
// database table as sortable text, and the message chain of a failure.
class TPackageFixture {
  public:
    // The messages of an exception and its causes, outermost first.
    static QStringList Chain(std::exception_ptr exc) { return TExceptionInfo::Messages(exc); }

    // The chain of the failure of an operation; empty when it succeeds.
    template <typename F> static QStringList FailureOf(F&& operation) {
        try {
            operation();
        } catch (...) {
            return Chain(std::current_exception());
        }
        return {};
    }

    // Opens every table, so that a package without rows can be written.
    static void OpenAll(TJEPackage& package) {
        for (int kind : TJEPackage::TableOrder())
            if (!package.Table(kind).Active())
                package.Table(kind).Open();
    }

    static void AddRow(TMemTable& table, const QVariantMap& values) {
        if (!table.Active())
            table.Open();
        table.Append();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            table.SetValue(it.key(), it.value());
        table.Post();
    }

    // The charts a catalogue holds, as bits.
    enum TChartSet {
        TerminatedChart = 1, // terminated, its editions old
        EditionChart = 2,    // a new edition in week 2 of 2016
        NoteChart = 4,       // named by a notice of week 52 of 2015
        IdleChart = 8,       // nothing after 2001, not terminated
        AllCharts = 15,
    };

    // One admiralty with a folio, the charts of the set with their editions,
    // two issues (week 52 of 2015 and week 3 of 2016) with one notice each,
    // and the notices' chart references. Every field has a value. IDs end in
    // "-" and the admiralty's ID.
    static void AddCatalogue(TJEPackage& package, const QString& admiralty,
                             int charts = AllCharts) {
        OpenAll(package);
        const auto id = [&](const QString& stem) { return stem + QLatin1Char('-') + admiralty; };
        AddRow(package.Admiralties(), {{"ID", admiralty},
                                       {"CAPTION", QStringLiteral("Адмиралтейство ") + admiralty},
                                       {"PRESETED", false},
                                       {"VISIBLE", true},
                                       {"UPDNUM", qint64(1) << 33}});
        AddRow(package.Folios(), {{"ID", id("F1")},
                                  {"CAPTION", QStringLiteral("Балтийское море")},
                                  {"NUMBER", 7},
                                  {"SUFFIX", "a"},
                                  {"ADMIRALTY", admiralty},
                                  {"VISIBLE", true},
                                  {"UPDNUM", qint64(12)}});
        struct TChart {
            int Bit;
            const char* Stem;
            int Number;
            bool Terminated;
            QDate Edition;
        };
        const TChart all[] = {{TerminatedChart, "TERM", 101, true, QDate(2005, 3, 3)},
                              {EditionChart, "ED", 102, false, QDate(2016, 1, 13)},
                              {NoteChart, "NOTE", 103, false, QDate(2003, 1, 1)},
                              {IdleChart, "IDLE", 104, false, QDate(2001, 6, 6)}};
        for (const TChart& chart : all) {
            if (!(charts & chart.Bit))
                continue;
            const QString stem = QString::fromLatin1(chart.Stem);
            AddRow(package.Charts(), {{"ID", id("C-" + stem)},
                                      {"PREFIX", "RU"},
                                      {"NUMBER", chart.Number},
                                      {"SUFFIX", "bis"},
                                      {"CAPTION", QStringLiteral("Карта ") + stem},
                                      {"FOLIO", id("F1")},
                                      {"SCALE", 50000 + chart.Number},
                                      {"LLAT", 59.9375},
                                      {"LLNG", 29.125},
                                      {"RLAT", -0.5},
                                      {"RLNG", 30.0625},
                                      {"TERMINATED", chart.Terminated},
                                      {"TERMINATION_DATE",
                                       chart.Terminated ? QDate(2010, 5, 1) : QDate(1899, 12, 30)},
                                      {"PREVIOUS", QStringLiteral("Прежний № ") + stem},
                                      {"PRESETED", chart.Terminated},
                                      {"VISIBLE", !chart.Terminated},
                                      {"UPDNUM", qint64(7000000000) + chart.Number}});
            AddRow(package.Editions(), {{"ID", id("E-" + stem)},
                                        {"CHART", id("C-" + stem)},
                                        {"PUBLISHED", chart.Edition},
                                        {"UPDNUM", qint64(chart.Number)}});
        }
        AddRow(package.Issues(), {{"ID", id("I1")},
                                  {"NUMBER", 52},
                                  {"YEAR", 2015},
                                  {"ADMIRALTY", admiralty},
                                  {"VISIBLE", true},
                                  {"UPDNUM", qint64(21)}});
        AddRow(package.Issues(), {{"ID", id("I2")},
                                  {"NUMBER", 3},
                                  {"YEAR", 2016},
                                  {"ADMIRALTY", admiralty},
                                  {"VISIBLE", false},
                                  {"UPDNUM", qint64(22)}});
        AddRow(package.Notes(), {{"ID", id("N1")},
                                 {"NUMBER", "1234(T)/15"},
                                 {"ISSUE", id("I1")},
                                 {"CANCELED", QDate(1899, 12, 30)},
                                 {"UPDNUM", qint64(31)}});
        AddRow(package.Notes(), {{"ID", id("N2")},
                                 {"NUMBER", "17/16"},
                                 {"ISSUE", id("I2")},
                                 {"CANCELED", QDate(2016, 4, 1)},
                                 {"UPDNUM", qint64(32)}});
        if (charts & NoteChart)
            AddRow(package.NoteRefs(),
                   {{"ID", id("R1")}, {"NOTE", id("N1")}, {"CHART", id("C-NOTE")}});
        if (charts & EditionChart)
            AddRow(package.NoteRefs(),
                   {{"ID", id("R2")}, {"NOTE", id("N2")}, {"CHART", id("C-ED")}});
    }

    static QByteArray Save(TJEPackage& package) {
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        package.SaveToStream(&buffer);
        return buffer.data();
    }

    static void Load(TJEPackage& package, const QByteArray& bytes) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        package.LoadFromStream(&buffer);
    }

    static QByteArray Int32(qint32 value) {
        QByteArray bytes(4, Qt::Uninitialized);
        qToLittleEndian(value, bytes.data());
        return bytes;
    }

    // One part of a package stream: its size field, type and payload as they
    // stand in the bytes.
    struct TPart {
        qint32 Size = 0;
        quint32 Type = 0;
        QByteArray Payload;
        QByteArray Bytes() const { return Int32(Size) + Int32(qint32(Type)) + Payload; }
    };

    static TPart Part(quint32 type, const QByteArray& payload) {
        return {qint32(payload.size() + 4), type, payload};
    }

    // The parts of a well-formed package, in the order they stand.
    static QVector<TPart> Parts(const QByteArray& bytes) {
        QVector<TPart> parts;
        const qint32 count = qFromLittleEndian<qint32>(bytes.constData());
        qsizetype at = 4;
        for (qint32 i = 0; i < count; ++i) {
            TPart part;
            part.Size = qFromLittleEndian<qint32>(bytes.constData() + at);
            part.Type = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
            part.Payload = bytes.mid(at + 8, part.Size - 4);
            parts << part;
            at += 4 + part.Size;
        }
        return parts;
    }

    static QByteArray Assemble(const QVector<TPart>& parts, qint32 count) {
        QByteArray bytes = Int32(count);
        for (const TPart& part : parts)
            bytes += part.Bytes();
        return bytes;
    }
    static QByteArray Assemble(const QVector<TPart>& parts) {
        return Assemble(parts, qint32(parts.size()));
    }

    // A value as comparable text: memo bytes stay bytes, doubles keep every
    // digit, dates in ISO form.
    static QString Text(const QVariant& value) {
        switch (value.typeId()) {
        case QMetaType::Double:
            return QString::number(value.toDouble(), 'g', 17);
        case QMetaType::QByteArray:
            return QString::fromLatin1(value.toByteArray().toHex());
        case QMetaType::QDate:
            return value.toDate().toString(Qt::ISODate);
        case QMetaType::Bool:
            return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        default:
            return value.isNull() ? QStringLiteral("<null>") : value.toString();
        }
    }

    // Every record of a table as "NAME=value|..." over the given field names
    // (by default the table's own fields), sorted.
    static QStringList Rows(const TMemTable& table, QStringList fields = {}) {
        if (fields.isEmpty())
            for (int f = 0; f < table.FieldDefCount(); ++f)
                fields << table.FieldDef(f).Name;
        QStringList rows;
        for (int r = 0; r < table.RecordCount(); ++r) {
            QStringList cells;
            for (const QString& name : fields) {
                const int index = table.FieldIndex(name);
                cells << name + QLatin1Char('=') +
                             (index < 0 ? QStringLiteral("<missing>")
                                        : Text(table.RecordValue(r, index)));
            }
            rows << cells.join(QLatin1Char('|'));
        }
        rows.sort();
        return rows;
    }

    static QStringList Ids(const TMemTable& table) {
        QStringList ids;
        const int index = table.FieldIndex(QStringLiteral("ID"));
        for (int r = 0; r < table.RecordCount(); ++r)
            ids << table.RecordValue(r, index).toString();
        ids.sort();
        return ids;
    }

    // A database table in full, ordered by ID, one text line a row.
    static QStringList Dump(TDatabase& db, const QString& tableName) {
        TQuery query(db, db.ReadTransaction(),
                     QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(tableName));
        query.ExecQuery();
        QStringList rows;
        for (; !query.Eof(); query.Next()) {
            QStringList cells;
            for (int c = 0; c < query.FieldCount(); ++c)
                cells << Text(query.Value(c));
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

    // The seven package tables of a database.
    static QStringList DumpAll(TDatabase& db) {
        QStringList all;
        for (int kind : TJEPackage::TableOrder()) {
            const QString name = TJEPackage::TableName(kind);
            const QStringList rows = Dump(db, name);
            all << QStringLiteral("%1 (%2)").arg(name).arg(rows.size()) << rows;
        }
        return all;
    }

    static QVariant Scalar(TDatabase& db, const QString& sql) {
        TQuery query(db, db.ReadTransaction(), sql);
        return query.ExecScalar();
    }

    // Writes a package into the database, for the export tests' seed.
    static void Seed(TDatabase& db, TJEPackage& package) {
        package.SetDataBase(&db);
        package.ImportToDataBase();
    }
};
