#pragma once

#include "TJournalFixture.h"

#include <QDate>
#include <QMap>
#include <QString>

// Chart C100 (folio 1) with two editions, 1 March 2010 and 3 June 2015 (ISO
// week 23), and eight notices, some marked (T) or (P), added out of order:
// - of the edition of 2010: 500 of week 10/2012, (T)42 of 5/2014 and 300 of
//   22/2015 (the week before the new edition);
// - of the edition of 2015: (P)700 and 12 of week 30/2015, 5 of 3/2016,
//   (T)88 of 20/2016 and 15 of 2/2017.
// Chart C200 (same folio) has notice 77 of week 10/2016 only. Both charts go
// on board of collection "A"; Notices maps "number/year" to the notice's ID.
struct TChartRecordFixture {
    static inline const QDate kOld = QDate(2010, 3, 1);
    static inline const QDate kNew = QDate(2015, 6, 3);

    explicit TChartRecordFixture(TJournalFixture& journal) : Journal(journal) {
        const QString folio = journal.AddFolio(1);
        journal.AddChart(100, folio);
        journal.AddChart(200, folio);
        OldEdition = journal.AddEdition(QStringLiteral("C100"), kOld);
        NewEdition = journal.AddEdition(QStringLiteral("C100"), kNew);
        Other = journal.AddEdition(QStringLiteral("C200"), kOld);
        const QStringList notices = {"2016/3:5",      "2015/30:(P)700", "2012/10:500",
                                     "2017/2:15",     "2015/30:12",     "2014/5:(T)42",
                                     "2016/20:(T)88", "2015/22:300"};
        const QStringList ids = journal.AddNotices(notices, {QStringLiteral("C100")});
        for (int i = 0; i < notices.size(); ++i)
            Notices.insert(notices.at(i).section(QLatin1Char(':'), 1) + QLatin1Char('/') +
                               notices.at(i).left(4),
                           ids.at(i));
        Notices.insert(QStringLiteral("77/2016"),
                       journal.AddNotice(2016, 10, QStringLiteral("77"), {QStringLiteral("C200")}));
        journal.Import();
    }

    // C100 on board of "A" with an edition ("" none) and a correction given
    // as "number/year" ("" none); C200 on board with its edition.
    void OnBoard(const QString& edition, const QString& correctedTo) {
        Journal.OnBoard(QStringLiteral("A"), QStringLiteral("C100"), edition,
                        correctedTo.isEmpty() ? QString() : Notices.value(correctedTo));
        Journal.OnBoard(QStringLiteral("A"), QStringLiteral("C200"), Other);
    }

    TJournalFixture& Journal;
    QString OldEdition;
    QString NewEdition;
    QString Other;
    QMap<QString, QString> Notices;
};
