/*
 * Declares the collection chooser, which owns a TCollection built on the given database and keeps
 * the listed rows in FRows beside the list widget. Its buttons are public, so callers can relabel
 * them before exec.
 */
#pragma once

#include "collection/TCollectionRows.h"

#include <QDialog>
#include <memory>

class QFrame;
class QListWidget;
class QPushButton;
class TCollection;
class TDatabase;

// Chooses one collection of the database; the choice is read from
// Collection() after the dialog returns OK.
class TfmSelectCollection : public QDialog {
    Q_OBJECT
  public:
    TfmSelectCollection(QWidget* owner, TDatabase* database);
    ~TfmSelectCollection() override;

    TCollection& Collection() { return *FCollection; }
    bool IsDataSetOpen() const { return FOpen; }

    QListWidget* Selection = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

  public slots:
    void OKBtnClick();
    void CancelBtnClick();
    void SelectionDblClick();

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void RefreshControls();

    TDatabase* FDataBase;
    std::unique_ptr<TCollection> FCollection;
    QVector<TCollectionRows::TRow> FRows;
    // True only from a showEvent that found a connected database until the next hideEvent.
    bool FOpen = false;
};
