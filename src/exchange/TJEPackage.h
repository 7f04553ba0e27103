#pragma once

#include "collection/TPeriod.h"
#include "exchange/TMemDataSet.h"

#include <QByteArrayView>
#include <QStringList>
#include <functional>
#include <memory>

class QIODevice;
class TDatabase;
class TQuery;

// One NtM exchange package: seven tables (admiralties, folios, charts,
// editions, issues, notes and the notes' chart references) and two lists of
// SQL statements run before and after the tables are written into a
// database. Reads and writes .jep streams and files, imports into the
// database in one transaction and fills itself from the database.
class TJEPackage {
  public:
    using TOnProcess = std::function<void(TJEPackage* sender, qint32 num, qint32 count)>;
    using TNotifyEvent = std::function<void(TJEPackage* sender)>;

    // Part types of the stream.
    enum TPartKind : int {
        pkPreFilter = 0,
        pkPostFilter = 1,
        pkAdmiralties = 2,
        pkCharts = 3,
        pkEditions = 4,
        pkFolios = 5,
        pkIssues = 6,
        pkNotes = 7,
        pkNoteRefs = 8,
    };
    // The order in which tables are written and imported: every referenced
    // row comes before the rows that refer to it.
    static const QVector<int>& TableOrder();
    static QString TableName(int kind);

    explicit TJEPackage(TDatabase* database = nullptr);
    virtual ~TJEPackage();
    TJEPackage(const TJEPackage&) = delete;
    TJEPackage& operator=(const TJEPackage&) = delete;

    TNotifyEvent OnChange;
    TOnProcess OnStreamLoad;
    TNotifyEvent OnStreamLoadSuccess;
    TNotifyEvent OnStreamLoadFail;
    TOnProcess OnStreamSave;
    TNotifyEvent OnStreamSaveSuccess;
    TNotifyEvent OnStreamSaveFailed;
    TOnProcess OnExportFromDb;
    TNotifyEvent OnExportFromDbSuccess;
    TNotifyEvent OnExportFromDbFailed;
    TOnProcess OnImportToDb;
    TNotifyEvent OnImportToDbSuccess;
    TNotifyEvent OnImportToDbFailed;

    TDatabase* DataBase() const { return FDataBase; }
    virtual void SetDataBase(TDatabase* value) { FDataBase = value; }
    QStringList& PreFilters() { return FPreFilters; }
    QStringList& PostFilters() { return FPostFilters; }
    TMemDataSet& Admiralties() { return *FAdmiralties; }
    TMemDataSet& Charts() { return *FCharts; }
    TMemDataSet& Editions() { return *FEditions; }
    TMemDataSet& Folios() { return *FFolios; }
    TMemDataSet& Issues() { return *FIssues; }
    TMemDataSet& Notes() { return *FNotes; }
    TMemDataSet& NoteRefs() { return *FNoteRefs; }
    // The table of a part type (2 to 8).
    TMemDataSet& Table(int kind);
    TPeriod& Period() { return *FPeriod; }
    QStringList& ExportAdmiralties() { return FAdmiraltiesId; }
    bool ExtractFullCatalog() const { return FFullCatalog; }
    virtual void SetExtractFullCatalog(bool value);
    // Rows in all seven tables.
    qint32 TotalRecordCount() const;

    // The largest package file read; a package of many years of a whole
    // catalogue stays far below it.
    static constexpr qint64 kMaxFileSize = qint64(1) << 30;

    virtual void Clear();
    // Reads the device once, from its position to its end, and the package
    // from those bytes; the device is left just past the package.
    virtual void LoadFromStream(QIODevice* stream);
    // The package from the first bytes of a block in memory; returns the
    // number of bytes it took. A failure clears the package and raises
    // "Package load from stream are failed!".
    qint64 LoadFromBytes(QByteArrayView bytes);
    virtual void SaveToStream(QIODevice* stream);
    // Reads the whole file, then the package from it. A file that is not a
    // regular file or is larger than kMaxFileSize is refused before it is
    // opened (EError "EFOpenError" naming the file and the reason).
    void LoadFromFile(const QString& fileName);
    void SaveToFile(const QString& fileName);

    // Writes the package into DataBase: pre-filters, every row of every
    // table as update-or-insert on ID, post-filters, one transaction. A
    // failure rolls back and raises "Import to database failed!"; a value
    // longer than its column puts the message that names it in front.
    virtual void ImportToDataBase();
    // Fills the tables from DataBase for ExportAdmiralties and Period.
    virtual void ExportFromDataBase();

    // "UPDATE OR INSERT INTO %s (%s) VALUES (%s) MATCHING (%s);" for a table.
    virtual QString BuildUpsertStatement(const QString& tableName, const QString& keyField,
                                         const TMemTable& table) const;
    // The export's admiralty list: each identifier between single quotes,
    // a quote inside doubled, joined by a comma; '' when the list is empty.
    QString AdmiraltyListText() const;

  protected:
    virtual void ExecuteFilter(TQuery& query, int kind, int index);
    virtual void ImportTable(TQuery& query, int kind);
    virtual void ClearTables();
    // One part of the stream, its bytes after the size and the type.
    virtual void LoadFilter(int kind, QByteArrayView part);
    virtual void LoadTable(int kind, QByteArrayView part);
    void CheckDataBase() const;
    void RefreshIndexStatistics();
    void FetchTable(const QString& statement, TMemDataSet& table);
    void FetchTableForPeriod(const QString& statement, TMemDataSet& table);

  private:
    void DefineTables();
    template <typename Event, typename... Args> void Fire(const Event& event, Args... args) {
        if (event)
            event(this, args...);
    }

    qint32 F_RecNum = 0;
    qint32 F_RecCount = 0;
    TDatabase* FDataBase = nullptr;
    QStringList FPreFilters;
    QStringList FPostFilters;
    std::unique_ptr<TMemDataSet> FAdmiralties;
    std::unique_ptr<TMemDataSet> FCharts;
    std::unique_ptr<TMemDataSet> FEditions;
    std::unique_ptr<TMemDataSet> FFolios;
    std::unique_ptr<TMemDataSet> FIssues;
    std::unique_ptr<TMemDataSet> FNotes;
    std::unique_ptr<TMemDataSet> FNoteRefs;
    std::unique_ptr<TPeriod> FPeriod;
    QStringList FAdmiraltiesId;
    bool FFullCatalog = false;
};
