/*
 * Copies a collection between the database and a collection file. Export loads by identifier,
 * rejects a collection that comes back empty and saves it under the .xml form of the name. Import
 * loads a file and saves it to the database with ClearBeforeImport turned off.
 */
#include "collection/TCollectionTransfer.h"

#include "base/TException.h"
#include "collection/TCollection.h"
#include "collection/TCollectionException.h"

QString TCollectionTransfer::XmlFileName(const QString& fileName) {
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // Only a dot after the last slash starts an extension, so "maps.v2/set" becomes
    // "maps.v2/set.xml" and "set.XML" stays as it is.
    const QString extension = dot > slash ? fileName.mid(dot) : QString();
    return extension.toLower() == QLatin1String(".xml") ? fileName
                                                        : fileName + QLatin1String(".xml");
}

TCollectionTransfer::TExported TCollectionTransfer::Export(TDatabase& database, const QString& id,
                                                           const QString& fileName) {
    TCollection collection(&database);
    collection.LoadFromDataBase(id);
    // The check runs before the target name is built, so a failure writes nothing.
    if (collection.isEmpty()) {
        try {
            throw TCollectionException(
                QStringLiteral("There is no collection with the identifier \"%1\".")
                    .arg(id.left(TCollection::kIdLength)));
        } catch (...) {
            throw TCollectionException(QStringLiteral("Loading collection from db failed!"));
        }
    }
    const QString target = XmlFileName(fileName);
    collection.SaveToFile(target);
    return {collection.Caption(), target};
}

void TCollectionTransfer::Import(TDatabase& database, const QString& fileName) {
    TCollection collection(&database);
    collection.LoadFromFile(fileName);
    collection.ClearBeforeImport = false;
    // Only the database save is rewrapped; failures of LoadFromFile above reach the caller
    // unchanged.
    try {
        collection.SaveToDataBase();
    } catch (...) {
        throw TException(QStringLiteral("Chart collection import failed!"));
    }
}
