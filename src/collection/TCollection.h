#pragma once

#include "collection/TChartInfo.h"
#include "collection/TPersistent.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class TDatabase;

// The charts of a collection in order; the list owns its entries.
using TChartList = std::vector<std::unique_ptr<TChartInfo>>;

// A chart collection: the charts a vessel carries, each with the edition on
// board and the notice it is corrected to. The main window keeps one as the
// open collection; an empty identifier stands for no collection. A
// collection travels between installations as an XML file in Windows-1251
// and lives in the database in COLLECTIONS and COLLECTION_REFS.
class TCollection : public TPersistent {
  public:
    using TOnChange = std::function<void(TCollection* sender)>;

    static constexpr int kIdLength = 20;
    static constexpr int kCaptionLength = 255;
    static constexpr int kNumberLength = 255;
    // The largest collection file read. A chart takes about a hundred bytes,
    // so this holds tens of thousands of charts, far beyond any vessel's
    // folio, and keeps a damaged or hostile file from taking unbounded
    // memory.
    static constexpr qint64 kMaxFileSize = 8 * 1024 * 1024;

    explicit TCollection(TDatabase* database);
    ~TCollection() override;

    QString ClassName() const override { return QStringLiteral("TCollection"); }

    TDatabase* DataBase() const { return FDataBase; }
    const QString& Id() const { return FId; }
    // Cut to 20 characters; notifies when the value changes.
    virtual void SetId(const QString& value);
    const QString& Caption() const { return FCaption; }
    // Cut to 255 characters; notifies when the value changes.
    virtual void SetCaption(const QString& value);
    TChartList& Charts() { return FCharts; }
    const TChartList& Charts() const { return FCharts; }
    // Read by SaveToDataBase: remove the stored charts of the collection
    // before writing its charts.
    bool ClearBeforeImport = false;
    TOnChange OnChange;

    bool isEmpty() const { return FId.isEmpty(); }
    // Empties identifier, caption and charts without notifying.
    virtual void Reset();

    // The collection file. Reading replaces identifier, caption and charts
    // with those of the file and fails with "XML structure are wrong!";
    // writing puts the whole file at the stream's position in one write.
    virtual void LoadFromStream(QIODevice* stream);
    virtual void LoadFromFile(const QString& fileName);
    virtual void SaveToStream(QIODevice* stream) const;
    // Builds the file in memory first; an existing file is replaced only
    // once the new content is completely written.
    virtual void SaveToFile(const QString& fileName) const;

    // The database. Loading appends the stored charts of the collection
    // (nothing happens when no collection has that identifier); saving merges
    // identifier, caption and charts into the database in one transaction;
    // clearing deletes the stored chart references inside the write
    // transaction that SaveToDataBase has started.
    virtual void LoadFromDataBase(const QString& id);
    // The statement SaveToDataBase runs for each chart.
    static QString ImportChartStatement();
    virtual void SaveToDataBase();
    virtual void ClearDataBaseRefs();

  protected:
    virtual void DoChange();

  private:
    void LoadFromText(const QString& text);

    TDatabase* FDataBase;
    QString FId;
    QString FCaption;
    TChartList FCharts;
};
