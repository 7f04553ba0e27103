#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// A grid made ready for a file: the columns as the window shows them (title,
// width in screen pixels, alignment) and per row the cell texts exactly as
// displayed, with the row's background colour. The writers of the "Save
// as..." command and of the companion read nothing else.
class TExportTable {
  public:
    enum class TAlignment { Left, Centre, Right };

    // A colour as red, green and blue; HasColour false stands for the
    // default background, whatever the numbers say.
    struct TColour {
        quint8 Red = 0;
        quint8 Green = 0;
        quint8 Blue = 0;
        bool HasColour = false;

        static TColour FromRgb(quint8 red, quint8 green, quint8 blue);
        // 0xRRGGBB
        quint32 Rgb() const;
        bool operator==(const TColour& other) const = default;
    };

    struct TColumn {
        QString Title;
        int Width = 64; // pixels
        TAlignment Alignment = TAlignment::Left;
    };

    struct TRow {
        QStringList Cells; // by column; cells beyond the columns are not written
        TColour Background;
    };

    // The document's name: the sheet name of a workbook, the title of a page.
    QString Title;
    QList<TColumn> Columns;
    QList<TRow> Rows;

    void AddColumn(const QString& title, int width, TAlignment alignment = TAlignment::Left);
    void AddRow(const QStringList& cells);
    void AddRow(const QStringList& cells, TColour background);
    // The text of a cell; empty where the row has fewer cells than columns.
    QString Cell(qsizetype row, qsizetype column) const;
    // The distinct row background colours, in order of first appearance.
    QList<TColour> RowColours() const;
};
