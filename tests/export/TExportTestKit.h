#pragma once

#include "TExternalReaders.h"
#include "TTestFiles.h"
#include "base/EError.h"
#include "base/TException.h"
#include "platform/export/THtmlWriter.h"
#include "platform/export/TRtfWriter.h"
#include "platform/export/TTextWriter.h"
#include "platform/export/TXlsWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QStringList>
#include <functional>
#include <stdexcept>

// Tables, writers and readers shared by the export tests.
namespace TExportTestKit {

using TColour = TExportTable::TColour;
using TAlignment = TExportTable::TAlignment;

inline const TColour kPink = TColour::FromRgb(255, 200, 200);
inline const TColour kPaleGreen = TColour::FromRgb(200, 255, 200);
inline const TColour kWhite = TColour::FromRgb(255, 255, 255);

// A few journal rows: Latin and Cyrillic text, a cell with markup
// characters, one with a line break, an empty cell and a short row.
inline TExportTable Sample() {
    TExportTable table;
    table.Title = QStringLiteral("Журнал корректуры");
    table.AddColumn(QStringLiteral("Chart"), 60);
    table.AddColumn(QStringLiteral("Edition"), 70, TAlignment::Centre);
    table.AddColumn(QStringLiteral("Примечание"), 220);
    table.AddColumn(QStringLiteral("Date"), 90, TAlignment::Right);
    table.AddRow({"5011", "3", "Light Fl(2) 10s <b>&\"", "12.01.2026"}, kPink);
    table.AddRow({"5012", "", "Buoy moved\nsee chart 'A'", "19.01.2026"}, kPaleGreen);
    table.AddRow({"2125", "12", "Финский залив: буй №5", "26.01.2026"});
    table.AddRow({"0001"}, kWhite);
    return table;
}

// The sample's rows as a reader should give them back: every cell present.
inline QList<QStringList> SampleCells() {
    return {{"Chart", "Edition", "Примечание", "Date"},
            {"5011", "3", "Light Fl(2) 10s <b>&\"", "12.01.2026"},
            {"5012", "", "Buoy moved\nsee chart 'A'", "19.01.2026"},
            {"2125", "12", "Финский залив: буй №5", "26.01.2026"},
            {"0001", "", "", ""}};
}

// A table of one column with these cells.
inline TExportTable Column(const QStringList& cells) {
    TExportTable table;
    table.AddColumn(QStringLiteral("Text"), 300);
    for (const QString& cell : cells)
        table.AddRow({cell});
    return table;
}

// The writers by the name the tests use: xls (styled), xls-plain, html,
// rtf and text.
inline void Write(const QString& format, const TExportTable& table, QIODevice& device) {
    if (format == QLatin1String("xls"))
        TXlsWriter::Write(table, device);
    else if (format == QLatin1String("xls-plain"))
        TXlsWriter::Write(table, device, TXlsWriter::TMode::Plain);
    else if (format == QLatin1String("html"))
        THtmlWriter::Write(table, device);
    else if (format == QLatin1String("rtf"))
        TRtfWriter::Write(table, device);
    else if (format == QLatin1String("text"))
        TTextWriter::Write(table, device);
    else
        throw std::invalid_argument("no such format");
}

inline void WriteFile(const QString& format, const TExportTable& table, const QString& fileName) {
    if (format == QLatin1String("xls"))
        TXlsWriter::WriteFile(table, fileName);
    else if (format == QLatin1String("xls-plain"))
        TXlsWriter::WriteFile(table, fileName, TXlsWriter::TMode::Plain);
    else if (format == QLatin1String("html"))
        THtmlWriter::WriteFile(table, fileName);
    else if (format == QLatin1String("rtf"))
        TRtfWriter::WriteFile(table, fileName);
    else if (format == QLatin1String("text"))
        TTextWriter::WriteFile(table, fileName);
    else
        throw std::invalid_argument("no such format");
}

// The message of the TException the action raised; empty when it raised
// none.
inline QString Failure(const std::function<void()>& action) {
    try {
        action();
    } catch (const TException& e) {
        return e.Message();
    } catch (const EError& e) {
        return e.Message();
    }
    return QString();
}

using TExternalReaders::Python;
using TExternalReaders::Run;
using TExternalReaders::RunPython;

} // namespace TExportTestKit
