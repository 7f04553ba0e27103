#pragma once

#include "collection/TPersistent.h"

#include <QDate>
#include <QtGlobal>
#include <functional>

// A week number within a year, 1 to 54 by convention; not checked.
using TWeek = quint8;
// A calendar year, 1900 to 2200 by convention; not checked.
using TYear = quint16;

// One week of the Notices to Mariners: a week number and a calendar year.
// Never empty: from construction on it holds a week, initially the present
// one. Weeks are ordered by Key().
class TTimePoint : public TPersistent {
  public:
    using TOnChange = std::function<void(TTimePoint* sender)>;

    // Holds the present week; nobody is notified, as OnChange is still empty.
    TTimePoint();
    ~TTimePoint() override;

    QString ClassName() const override { return QStringLiteral("TTimePoint"); }

    TWeek Week() const { return FWeek; }
    TYear Year() const { return FYear; }
    const TOnChange& OnChange() const { return FOnChange; }
    void SetOnChange(TOnChange value) { FOnChange = std::move(value); }

    // The ordering key of the week: Year * 100 + Week (week 5 of 2016 is
    // 201605 and follows week 52 of 2015, 201552).
    int Key() const { return int(FYear) * 100 + int(FWeek); }

    // The week of today: its ISO 8601 week number with its calendar year (not
    // the ISO week-numbering year), so 30 December 2019 is week 1 of 2019.
    virtual void SetCurrent();
    virtual void SetWeek(TWeek value);
    virtual void SetYear(TYear value);
    // Stores both values and, if either changed, notifies once after both
    // are stored.
    virtual void SetTimePoint(TWeek week, TYear year);
    // Resets to the present week, then notifies once more in any case.
    void Clear();

  protected:
    // Copies week and year into dest, which must be a TTimePoint; anything
    // else is an invalid cast and stays unchanged.
    void AssignTo(TPersistent& dest) const override;
    // The local date that SetCurrent takes for today.
    virtual QDate Today() const;

  private:
    TOnChange FOnChange;
    TWeek FWeek = 0;
    TYear FYear = 0;
};
