#pragma once

#include "collection/ui/TddfDropDown.h"

#include <QDate>

// The edition drop-down of the collection editor: the chart's editions by
// publication date, newest first. Id and Publication hold the edition chosen
// in the last showing.
class TddfSelectEdition : public TddfDropDown {
    Q_OBJECT
  public:
    explicit TddfSelectEdition(QWidget* parent = nullptr);

    QString Id() const { return FId; }
    QDate Publication() const { return FPublication; }

  protected:
    void ClearChoice() override;
    void TakeChoice(int recNo) override;

  private:
    QString FId;
    QDate FPublication;
};
