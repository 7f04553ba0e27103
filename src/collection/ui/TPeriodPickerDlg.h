#pragma once

#include "collection/TTimePoint.h"

#include <QDialog>

class QSpinBox;

// Edits a range of weeks. The caller copies its period into From and To,
// runs Execute and copies them back on OK.
class TPeriodPickerDlg : public QDialog {
    Q_OBJECT
  public:
    explicit TPeriodPickerDlg(QWidget* owner);

    TTimePoint& From() { return FFrom; }
    TTimePoint& To() { return FTo; }
    // Fills the boxes, shows the dialog modally; true when closed with OK.
    bool Execute();

    QSpinBox* FromWeekEdit = nullptr;
    QSpinBox* FromYearEdit = nullptr;
    QSpinBox* ToWeekEdit = nullptr;
    QSpinBox* ToYearEdit = nullptr;

  public slots:
    void FromWeekEditChange(const QString& text);
    void FromYearEditChange(const QString& text);
    void ToWeekEditChange(const QString& text);
    void ToYearEditChange(const QString& text);

  private:
    QSpinBox* NewBox(const char* name);
    void FillBoxes();

    TTimePoint FFrom;
    TTimePoint FTo;
};
