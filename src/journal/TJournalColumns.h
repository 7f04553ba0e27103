#pragma once

#include <QString>
#include <QVector>
#include <Qt>

// One column of the journal grid: the field it shows, its title, its width
// in pixels, its alignment, whether its text wraps and whether it is shown.
struct TJournalColumn {
    QString FieldName;
    QString Title;
    int Width = 80;
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool WordWrap = false;
    bool Visible = true;
};

// The journal grid's columns as the program delivers them, before a layout
// file or the user changes them; the companion writes these.
class TJournalColumns {
  public:
    static QVector<TJournalColumn> Defaults();
    static QVector<TJournalColumn> VisibleDefaults();
};
