#pragma once

#include <QDate>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

class TJEPackage;

// Makes realistic NtM packages for demonstrations and measurements: an
// admiralty's catalogue (folios, charts with editions over the years, some
// charts withdrawn) and weekly issues whose notices each correct one to six
// charts, numbered afresh every year, some of them temporary "(T)" or
// preliminary "(P)".
class TPackageGenerator {
  public:
    struct TOptions {
        int Admiralties = 1;
        int FirstYear = 2016;
        int Years = 10;
        int Charts = 3500;        // per admiralty
        int Folios = 100;         // per admiralty
        int NoticesPerWeek = 100; // per admiralty
        quint32 Seed = 20161;
        QDate Until; // no issues after this day when valid
    };

    explicit TPackageGenerator(const TOptions& options);
    // Fills the package's seven tables (opened, previous rows dropped).
    void Fill(TJEPackage& package);
    // Identifier of admiralty i (0-based), e.g. "UKHO" for the first.
    static QString AdmiraltyId(int index);

  private:
    struct TChart {
        QString Id;
        QDate Terminated;
    };
    void FillAdmiralty(TJEPackage& package, int index);
    QVector<TChart> FillCatalogue(TJEPackage& package, const QString& admiralty, int index);
    void FillEditions(TJEPackage& package, const QString& chartId, const QDate& terminated);
    void FillIssues(TJEPackage& package, const QString& admiralty, const QVector<TChart>& charts);
    QDate RandomDate(const QDate& from, const QDate& to);

    TOptions FOptions;
    QRandomGenerator FRandom;
    qint64 FUpdateNumber = 1;
};
