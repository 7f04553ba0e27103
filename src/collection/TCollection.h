#pragma once

#include <QString>
#include <functional>

class TDatabase;

// A chart collection: the charts a vessel carries. The main window keeps one
// as the open collection and uses its identifier and caption; an empty
// identifier stands for no collection.
class TCollection {
public:
    using TOnChange = std::function<void(TCollection* sender)>;

    explicit TCollection(TDatabase* database);
    virtual ~TCollection();

    TDatabase* DataBase() const { return FDataBase; }
    const QString& Id() const { return FId; }
    // Cut to 20 characters.
    virtual void SetId(const QString& value);
    const QString& Caption() const { return FCaption; }
    // Cut to 255 characters.
    virtual void SetCaption(const QString& value);
    TOnChange OnChange;

    bool isEmpty() const { return FId.isEmpty(); }

protected:
    virtual void DoChange();

private:
    TDatabase* FDataBase;
    QString FId;
    QString FCaption;
};
