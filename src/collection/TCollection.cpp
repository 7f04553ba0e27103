#include "collection/TCollection.h"

TCollection::TCollection(TDatabase* database) : FDataBase(database) {}

TCollection::~TCollection() = default;

void TCollection::SetId(const QString& value) {
    const QString id = value.left(20);
    if (id == FId)
        return;
    FId = id;
    DoChange();
}

void TCollection::SetCaption(const QString& value) {
    const QString caption = value.left(255);
    if (caption == FCaption)
        return;
    FCaption = caption;
    DoChange();
}

void TCollection::DoChange() {
    if (OnChange)
        OnChange(this);
}
