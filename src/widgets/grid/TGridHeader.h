#pragma once

#include <QHeaderView>

// The grid's column titles, with room left free above them: the grid puts
// its search panel there, so the panel sits between the frame and the
// titles and the view lays everything else out as usual.
class TGridHeader : public QHeaderView {
    Q_OBJECT
  public:
    explicit TGridHeader(Qt::Orientation orientation, QWidget* parent = nullptr);
    void SetTopMargin(int margin);
    int TopMargin() const { return FTopMargin; }
    QSize sizeHint() const override;
    // The width a section needs to show its whole title (and the sort
    // marker, on the section that carries it).
    int TitleWidth(int section) const;

  private:
    int FTopMargin = 0;
};
