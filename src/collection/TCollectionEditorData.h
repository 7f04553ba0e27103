#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

class TBusyIndicator;
class TDatabase;
class TMemTable;
class TTitleFilter;
class TTransaction;

// What the collection editor works on: the admiralty's chart catalogue, the
// collection's charts of that admiralty (the on-board list) and the
// admiralty's folios, and the operations on them. Changes live in the
// on-board list until Save writes it back in one write transaction.
//
// The lists are loaded only as a whole: when loading does not complete (no
// connection, no admiralty or collection, a busy write transaction, a
// failing statement) every list is closed and Loaded() is false, so that
// nothing shown belongs to another collection and Save cannot replace the
// stored charts with a partial list.
class TCollectionEditorData {
  public:
    TCollectionEditorData();
    ~TCollectionEditorData();
    TCollectionEditorData(const TCollectionEditorData&) = delete;
    TCollectionEditorData& operator=(const TCollectionEditorData&) = delete;

    // Setting a value other than the one held (identifiers cut to 20
    // characters, compared exactly) stores it and reloads.
    TDatabase* DataBase() const { return FDataBase; }
    void SetDataBase(TDatabase* value);
    const QString& Admiralty() const { return FAdmiralty; }
    void SetAdmiralty(const QString& value);
    const QString& Collection() const { return FCollection; }
    void SetCollection(const QString& value);
    // The connection's write transaction; none without a connection.
    TTransaction* UpdateTransaction() const;

    TMemTable& Catalog() { return *FCatalog; }
    TMemTable& OnBoard() { return *FOnBoard; }
    TMemTable& Folios() { return *FFolios; }
    TTitleFilter& CatalogFilter() { return *FCatalogFilter; }
    TTitleFilter& OnBoardFilter() { return *FOnBoardFilter; }
    bool Loaded() const { return FLoaded; }

    static QString CatalogStatement();
    static QString OnBoardStatement();
    static QString FoliosStatement();
    // The statements that hand out a new identifier and that replace the
    // stored charts of the collection on saving.
    static QString NewIdentifierStatement();
    static QString ClearCollectionStatement();
    static QString AddChartToCollStatement();

    // Loads the catalogue, the on-board list and the folios. Fails with
    // "DataBase already used for writing!" while the write transaction is
    // active.
    void RefreshDataSet();
    // Reloads the on-board list alone.
    void RefreshCollection();

    // A new identifier from GET_IDENTIFIER; "New id value can not be
    // generated!" without an open connection or when the database gives none.
    QString NewIdentifier();
    // Whether a row of the on-board list holds the chart, rows that a filter
    // hides included.
    bool IsOnBoard(const QString& chart);
    // Adds the catalogue's current chart at the on-board list's current
    // position, with a new reference identifier and no edition or
    // correction. A chart already on board changes nothing and asks for no
    // identifier (false). A row that cannot be added is cancelled and fails
    // with "Chart "<number>" can not be added to the collection!".
    bool Include();
    // Deletes the current on-board row, if there is one.
    void Remove();
    // Makes the row of a reference current; false when no visible row has it.
    bool Locate(const QString& refId);
    // Change the current on-board row; nothing without one. A failing change
    // is cancelled and passed on.
    void SetEdition(const QString& editionId, const QDate& published);
    void ClearEdition();
    void SetCorrectedTo(const QString& noteId, const QString& noteNo);

    // Title-click sorting of the on-board list. The keys of a column; empty
    // for a column that does not sort.
    static QStringList SortKeys(const QString& field);
    // A click on a column's title: the first click on a column sorts
    // ascending, each further click on it turns the order round. The current
    // row stays current. False when the column does not sort.
    bool SortByTitle(const QString& field);
    QString SortColumn() const { return FSortColumn; }
    bool SortDescending() const { return FSortDescending; }

    // Replaces the collection's stored charts of the admiralty by the
    // on-board list, every row (also those a filter hides), in one write
    // transaction: CLEAR_COLLECTION, then ADD_CHART_TO_COLL per row, then one
    // commit; any failure rolls back and passes on unchanged. The busy
    // notice shows "SAVING..." meanwhile; the list's filter and current row
    // are as before afterwards. Without a connection or a loaded list
    // nothing is written. Fails with "DataBase already used for writing!"
    // when another operation holds the write transaction.
    void Save(TBusyIndicator* busy = nullptr);
    // Rolls the write transaction back if it is active.
    void ReleaseWriteTransaction();

  private:
    void Unload();
    QString CurrentRef() const;
    // Runs f over every row, with the filter switched off meanwhile if one
    // applies; afterwards the filter and the current row are as before.
    template <typename F> void ForEveryRow(F f);

    TDatabase* FDataBase = nullptr;
    QString FAdmiralty;
    QString FCollection;
    std::unique_ptr<TMemTable> FCatalog;
    std::unique_ptr<TMemTable> FOnBoard;
    std::unique_ptr<TMemTable> FFolios;
    std::unique_ptr<TTitleFilter> FCatalogFilter;
    std::unique_ptr<TTitleFilter> FOnBoardFilter;
    bool FLoaded = false;
    QString FSortColumn;
    bool FSortDescending = false;
};
