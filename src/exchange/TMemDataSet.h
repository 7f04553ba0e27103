#pragma once

#include "platform/memtable/TMemRecordBuilder.h"
#include "platform/memtable/TMemTable.h"

#include <QByteArrayView>

#include <functional>

class QIODevice;
class TByteReader;

// An in-memory table that writes its field layout and records to a byte
// stream and reads such a stream back into a table with the same layout
// (field definitions set up beforehand). The seven tables of an NtM package
// travel in this form.
class TMemDataSet : public TMemTable {
    Q_OBJECT
  public:
    using TOnMarshaling = std::function<void(TMemDataSet* sender, qint32 recNo, qint32 count)>;
    using TNotifyEvent = std::function<void(TMemDataSet* sender)>;

    explicit TMemDataSet(QObject* parent = nullptr);
    ~TMemDataSet() override;

    TOnMarshaling OnLoadFromStream; // after each record read
    TOnMarshaling OnSaveToStream;   // after each record written
    TNotifyEvent OnLoaded;
    TNotifyEvent OnSaved;

    // Reads one stream from the device's current position and adds its
    // records after those the table holds, in the stream's order. Any failure raises "Dataset
    // loading from stream are failed!" (TMemDataSetException) and leaves the table closed.
    // The device is read once; it is left just past the stream.
    virtual void LoadFromStream(QIODevice* stream);
    // The same from the first bytes of a block in memory; returns the number
    // of bytes the stream took.
    qint64 LoadFromBytes(QByteArrayView bytes);
    // Writes the table at the device's current position. Any failure raises
    // "Dataset saving to the stream are failed!" and truncates the device.
    virtual void SaveToStream(QIODevice* stream);
    // The largest dataset file read.
    static constexpr qint64 kMaxFileSize = qint64(1) << 30;

    // Open the file (EError "EFOpenError" when it cannot be opened, is not a
    // regular file or is larger than kMaxFileSize), close the table and load
    // the file from its first byte.
    void LoadFromFile(const QString& fileName);
    // Create or replace the file (EError "EFCreateError") and save into it.
    void SaveToFile(const QString& fileName);

  protected:
    // The parts of a stream. The readers take the field descriptions and one
    // record from the reader's position; the writers write them at the
    // device's.
    virtual void ReadHeaders(TByteReader& stream);
    virtual void ReadRecord(TByteReader& stream);
    virtual void WriteHeaders(QIODevice* stream);
    virtual void WriteRecord(QIODevice* stream);

  private:
    // Reads the body size, the field descriptions and the records; the size
    // must not exceed what the stream (streamSize bytes) can hold.
    void ReadStream(TByteReader& reader, qint64 streamSize);

    TMemRecordBuilder FBuilder;        // reused for every record read
    QVector<TMemFieldDef> FReadFields; // the definitions, while a stream is read
};
