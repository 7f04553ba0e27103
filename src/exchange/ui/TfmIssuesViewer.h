#pragma once

#include <QColor>
#include <QDate>
#include <QDialog>
#include <memory>

class TDatabase;
class TDataGrid;
class TMemTable;

// Lists, per year, the week numbers of the loaded issues of one admiralty,
// newest year first, and beside them, on a background of their own, the
// weeks of that year whose issue was never loaded.
class TfmIssuesViewer : public QDialog {
    Q_OBJECT
  public:
    TfmIssuesViewer(QWidget* owner, TDatabase* database, const QString& admiralty);
    ~TfmIssuesViewer() override;

    QString AdmiraltyId() const { return FAdmiraltyId; }
    // The day whose week is the present one for the missing weeks; an
    // invalid date (the default) takes today.
    void SetToday(const QDate& today) { FToday = today; }
    // The background of the missing weeks.
    static QColor MissingColor();
    TMemTable& Table() { return *FTable; }
    TDataGrid* DBGridEh1 = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    TDatabase* FDataBase;
    QString FAdmiraltyId;
    QDate FToday;
    std::unique_ptr<TMemTable> FTable;
};
