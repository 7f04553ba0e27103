#pragma once

#include <QDialog>
#include <memory>

class TDatabase;
class TDataGrid;
class TMemTable;

// Lists, per year, the week numbers of the loaded issues of one admiralty,
// newest year first.
class TfmIssuesViewer : public QDialog {
    Q_OBJECT
  public:
    TfmIssuesViewer(QWidget* owner, TDatabase* database, const QString& admiralty);
    ~TfmIssuesViewer() override;

    QString AdmiraltyId() const { return FAdmiraltyId; }
    TMemTable& Table() { return *FTable; }
    TDataGrid* DBGridEh1 = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    TDatabase* FDataBase;
    QString FAdmiraltyId;
    std::unique_ptr<TMemTable> FTable;
};
