#pragma once

#include <QDateTime>
#include <QDialog>
#include <memory>

class QPushButton;
class TDatabase;
class TDataGrid;
class TMemTable;

// Lists the notices a chart can be marked corrected to, newest first and
// preselected; the choice is read from CorrectedTo, CollectionRef and Note
// after OK.
class TfmNoteSelect : public QDialog {
    Q_OBJECT
  public:
    TfmNoteSelect(QWidget* owner, TDatabase* database, const QString& collection,
                  const QString& chart, const QDateTime& onBoard);
    ~TfmNoteSelect() override;

    QString Collection() const { return FCollection; }
    QString Chart() const { return FChart; }
    QString CorrectedTo() const { return FCorrectedTo; }
    QString CollectionRef() const { return FCollectionRef; }
    QString Note() const { return FNote; }
    TMemTable& Notes() { return *FNotes; }

    TDataGrid* DBGrid1 = nullptr;
    QPushButton* Ok = nullptr;
    QPushButton* Cancel = nullptr;

  public slots:
    void dsNotes1AfterScroll();

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    TDatabase* FDataBase;
    QString FCollection;
    QString FChart;
    QDateTime FOnBoard;
    QString FCorrectedTo;
    QString FCollectionRef;
    QString FNote;
    std::unique_ptr<TMemTable> FNotes;
};
