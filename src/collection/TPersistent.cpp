/*
 * Assign hands the copy to the source's AssignTo, whose base version always raises EError with
 * class "EConvertError".
 */
#include "collection/TPersistent.h"

#include "base/EError.h"

TPersistent::~TPersistent() = default;

void TPersistent::Assign(const TPersistent& source) {
    source.AssignTo(*this);
}

void TPersistent::AssignTo(TPersistent& dest) const {
    throw EError(QStringLiteral("Cannot assign a %1 to a %2").arg(ClassName(), dest.ClassName()),
                 QStringLiteral("EConvertError"));
}
