#pragma once

#include <QIcon>

// The toolbar's 32 x 32 pictures, drawn at start, each with a greyed variant
// for its disabled look. Index as the toolbar table numbers them: 0 period,
// 1 set filters, 2 filters off, 3 print, 4 sort by chart, 5 sort by folio,
// 6 save as, 7 all charts corrected.
class TToolbarIcons {
  public:
    static QIcon Icon(int index);
};
