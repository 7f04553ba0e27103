/*
 * Every setter goes through SetTimePoint, which holds week and year and calls OnChange only when
 * either actually changes.
 */
#include "collection/TTimePoint.h"

#include "base/EError.h"

TTimePoint::TTimePoint() {
    // During construction a derived override could not run anyway, so this always sets the present
    // week.
    TTimePoint::SetCurrent();
}

TTimePoint::~TTimePoint() = default;

QDate TTimePoint::Today() const {
    return QDate::currentDate();
}

void TTimePoint::SetCurrent() {
    const QDate today = Today();
    SetTimePoint(TWeek(today.weekNumber()), TYear(today.year()));
}

void TTimePoint::SetWeek(TWeek value) {
    SetTimePoint(value, FYear);
}

void TTimePoint::SetYear(TYear value) {
    SetTimePoint(FWeek, value);
}

void TTimePoint::SetTimePoint(TWeek week, TYear year) {
    const bool changed = week != FWeek || year != FYear;
    FWeek = week;
    FYear = year;
    if (changed && FOnChange)
        FOnChange(this);
}

void TTimePoint::Clear() {
    SetCurrent();
    // This notifies even when SetCurrent changed nothing, and when it did change, the listener is
    // called twice.
    if (FOnChange)
        FOnChange(this);
}

void TTimePoint::AssignTo(TPersistent& dest) const {
    auto* point = dynamic_cast<TTimePoint*>(&dest);
    if (!point)
        throw EError(QStringLiteral("Invalid class typecast"), QStringLiteral("EInvalidCast"));
    point->SetTimePoint(FWeek, FYear);
}
