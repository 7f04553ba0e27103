#pragma once

#include "collection/ui/TddfDropDown.h"

class QToolButton;

// The note drop-down of the collection editor: every notice that affects
// the chart, as "number/issue year", newest issue first, with a close button
// and a sizing grip. NoteId and NoteNo hold the notice chosen in the last
// showing; choosing also closes the list.
class TddfSelectNote : public TddfDropDown {
    Q_OBJECT
  public:
    explicit TddfSelectNote(QWidget* parent = nullptr);

    QString NoteId() const { return FNoteId; }
    QString NoteNo() const { return FNoteNo; }

    QToolButton* CloseBtn = nullptr;

  protected:
    void ClearChoice() override;
    void TakeChoice(int recNo) override;

  private:
    QString FNoteId;
    QString FNoteNo;
};
