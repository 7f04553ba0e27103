#pragma once

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>

class TDatabase;
class TPeriod;

// The weeks of an admiralty whose issue was never loaded: every week from
// the first loaded week of the admiralty to the present week that has no
// issue in the database. Hidden issues count as loaded: they were loaded and
// then put aside. Weeks are keys, Year * 100 + Week, oldest first.
class TMissingWeeks {
  public:
    // 53 in a year whose 28 December lies in ISO week 53, else 52.
    static int WeeksInYear(int year);
    // The newest issue one can expect on that day: its ISO week with the ISO
    // week-numbering year, so that the first days of January, still in the
    // last week of the year before, do not count the new year's weeks.
    static int PresentKey(const QDate& today);
    // The week after key; after the last week of a year comes week 1 of the
    // next.
    static int NextKey(int key);
    // The weeks missing from loaded between its first week and present,
    // both included. Nothing is loaded: nothing is missing, as there is no
    // first week to count from.
    static QList<int> Find(const QSet<int>& loaded, int presentKey);

    // The keys of every issue of the admiralty, hidden or not.
    static QSet<int> LoadedKeys(TDatabase& database, const QString& admiraltyId);
    // The admiralty's missing weeks up to the present week of today.
    static QList<int> Load(TDatabase& database, const QString& admiraltyId,
                           const QDate& today = QDate::currentDate());

    // The weeks that lie within the period, its ends included.
    static QList<int> InPeriod(const QList<int>& missing, const TPeriod& period);
    // The week numbers of one year, in the order given.
    static QList<int> OfYear(const QList<int>& missing, int year);
    // "WEEK/YEAR", for instance "12/2026".
    static QString WeekText(int key);
    // "Not loaded: 52/2025; 1, 2/2026": the weeks of each year followed by
    // their year; empty when nothing is missing. Beyond listed weeks the
    // first listed are named, then "..." and how many there are in all,
    // "(40 weeks)", so that a long gap keeps the text short.
    static QString Warning(const QList<int>& missing, int listed = 12);
};
