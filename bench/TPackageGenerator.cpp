/*
 * Fills an exchange package with synthetic admiralty data drawn from one seeded random generator,
 * so the same options give the same package. Fill first opens or empties every table with its
 * controls disabled. Then, for each admiralty, it writes the admiralty row, its folios and charts
 * (each chart followed by its editions), and finally its weekly issues, notes and note links
 * against the charts just made. Every row except a note link takes the next value of one shared
 * update counter, so update numbers rise in the order rows are written. The order of random draws
 * is part of the output: adding or moving a draw changes every later value.
 */
#include "TPackageGenerator.h"

#include "exchange/TJEPackage.h"

#include <QDate>

namespace {

// Indexed by admiralty position; beyond the end of the list, AdmiraltyId and FillAdmiralty fall
// back to numbered names.
const QStringList kAdmiraltyIds = {"UKHO", "RU-UNiO", "NOAA", "SHOM", "BSH", "AHS"};
const QStringList kAdmiraltyCaptions = {"United Kingdom Hydrographic Office",
                                        "Head Department of Navigation and Oceanography",
                                        "National Oceanic and Atmospheric Administration",
                                        "Service hydrographique et océanographique",
                                        "Bundesamt für Seeschifffahrt und Hydrographie",
                                        "Australian Hydrographic Service"};
const QStringList kPlaces = {"Approaches to", "Harbour of",    "Entrance to", "Roads of",
                             "Channel off",   "Anchorages of", "Port of",     "Passage between"};
const QStringList kNames = {"Dover",     "Tallinn", "Valletta", "Gibraltar", "Bergen",  "Gdańsk",
                            "Oslo",      "Cádiz",   "Brest",    "Kiel",      "Riga",    "Helsinki",
                            "Marseille", "Genoa",   "Piraeus",  "Izmir",     "Odesa",   "Varna",
                            "Constanța", "Haifa",   "Aden",     "Mumbai",    "Colombo", "Singapore",
                            "Busan",     "Kobe",    "Sydney",   "Hobart"};
const QList<int> kScales = {10000, 12500, 25000, 50000, 75000, 150000, 300000, 500000, 1000000};

// An open table is emptied rather than reopened, so a second Fill drops the earlier rows instead
// of adding to them.
void Open(TMemDataSet& table) {
    if (table.Active())
        table.EmptyTable();
    else
        table.Open();
}

} // namespace

// Past the named entries, numbering is one-based: index 6 gives "ADM7".
QString TPackageGenerator::AdmiraltyId(int index) {
    return index < kAdmiraltyIds.size() ? kAdmiraltyIds.at(index)
                                        : QStringLiteral("ADM%1").arg(index + 1);
}

// The generator is seeded from the options, so Seed fixes the whole stream of draws.
TPackageGenerator::TPackageGenerator(const TOptions& options)
    : FOptions(options), FRandom(options.Seed) {}

QDate TPackageGenerator::RandomDate(const QDate& from, const QDate& to) {
    // A reversed range is clamped to zero days and returns from; otherwise the bound is days+1 so
    // that to itself can be drawn, e.g. 1 Jan to 31 Dec 2016 is 365 days and draws 0..365.
    const qint64 days = qMax<qint64>(0, from.daysTo(to));
    return from.addDays(qint64(FRandom.bounded(quint32(days + 1))));
}

void TPackageGenerator::Fill(TJEPackage& package) {
    // Controls are disabled on every table before any table is emptied or filled, and they are
    // re-enabled only after all admiralties are written.
    for (int kind : TJEPackage::TableOrder()) {
        package.Table(kind).DisableControls();
        Open(package.Table(kind));
    }
    for (int i = 0; i < FOptions.Admiralties; ++i)
        FillAdmiralty(package, i);
    for (int kind : TJEPackage::TableOrder())
        package.Table(kind).EnableControls();
}

void TPackageGenerator::FillAdmiralty(TJEPackage& package, int index) {
    const QString admiralty = AdmiraltyId(index);
    TMemDataSet& table = package.Admiralties();
    table.Append();
    table.SetValue("ID", admiralty);
    table.SetValue("CAPTION", index < kAdmiraltyCaptions.size()
                                  ? kAdmiraltyCaptions.at(index)
                                  : QStringLiteral("Admiralty %1").arg(index + 1));
    table.SetValue("PRESETED", false);
    table.SetValue("VISIBLE", true);
    // FUpdateNumber is shared across tables and admiralties and is never reset, so it keeps rising
    // across a whole Fill and across repeated Fills.
    table.SetValue("UPDNUM", FUpdateNumber++);
    table.Post();
    // Issues need the chart list with its withdrawal dates, so the catalogue is written first.
    const QVector<TChart> charts = FillCatalogue(package, admiralty, index);
    FillIssues(package, admiralty, charts);
}

QVector<TPackageGenerator::TChart>
TPackageGenerator::FillCatalogue(TJEPackage& package, const QString& admiralty, int index) {
    // The two-letter uppercase tag, e.g. "UK", keeps the identifiers of different admiralties
    // apart.
    const QString tag = admiralty.left(2).toUpper();
    TMemDataSet& folios = package.Folios();
    QStringList folioIds;
    for (int f = 1; f <= FOptions.Folios; ++f) {
        // Every seventeenth folio gets the suffix "A"; e.g. f = 17 with tag "UK" gives id
        // "F17A-UK".
        const QString suffix = f % 17 == 0 ? QStringLiteral("A") : QString();
        const QString id = QStringLiteral("F%1%2-%3").arg(f).arg(suffix, tag);
        folioIds << id;
        folios.Append();
        folios.SetValue("ID", id);
        folios.SetValue("CAPTION", QStringLiteral("Folio %1%2").arg(f).arg(suffix));
        folios.SetValue("NUMBER", f);
        folios.SetValue("SUFFIX", suffix);
        folios.SetValue("ADMIRALTY", admiralty);
        folios.SetValue("VISIBLE", true);
        folios.SetValue("UPDNUM", FUpdateNumber++);
        folios.Post();
    }
    TMemDataSet& charts = package.Charts();
    QVector<TChart> made;
    const QDate first(FOptions.FirstYear, 1, 1);
    const QDate last(FOptions.FirstYear + FOptions.Years - 1, 12, 31);
    for (int c = 0; c < FOptions.Charts; ++c) {
        // c = 0..6 gives numbers 1..7, and c = 7 gives 9, skipping 8: one gap after every seven
        // charts.
        const int number = 1 + c + c / 7; // leave gaps in the numbering, as catalogues do
        // c % 41 == 0 holds for c = 0, so the first chart always gets the suffix "A".
        const QString suffix = c % 41 == 0 ? QStringLiteral("A") : QString();
        TChart chart{QStringLiteral("C%1%2-%3").arg(number).arg(suffix, tag), QDate()};
        // About 3 in 100 charts are withdrawn, on a random day within the period.
        if (FRandom.bounded(100) < 3)
            chart.Terminated = RandomDate(first, last);
        // The lower-left corner has latitude in [-60, 60) and longitude in [-180, 170); the
        // upper-right corner below adds 0.5 to 2.5 degrees of latitude and 0.5 to 3.5 of
        // longitude.
        const double lat = -60.0 + FRandom.bounded(120.0);
        const double lng = -180.0 + FRandom.bounded(350.0);
        charts.Append();
        charts.SetValue("ID", chart.Id);
        // Only the first admiralty gets the "INT " prefix, on every thirteenth chart starting with
        // the first.
        charts.SetValue("PREFIX", index == 0 && c % 13 == 0 ? QStringLiteral("INT ") : QString());
        charts.SetValue("NUMBER", number);
        charts.SetValue("SUFFIX", suffix);
        // The place cycles with the chart index while the name is drawn at random, using one draw
        // per chart.
        charts.SetValue("CAPTION", kPlaces.at(c % kPlaces.size()) + QLatin1Char(' ') +
                                       kNames.at(FRandom.bounded(int(kNames.size()))));
        // Spreads charts evenly over the folios in order, with a 64-bit product; e.g. 3500 charts
        // over 100 folios puts charts 0..34 in the first folio.
        charts.SetValue("FOLIO", folioIds.at(int(c * qint64(folioIds.size()) / FOptions.Charts)));
        charts.SetValue("SCALE", kScales.at(FRandom.bounded(int(kScales.size()))));
        charts.SetValue("LLAT", lat);
        charts.SetValue("LLNG", lng);
        charts.SetValue("RLAT", lat + 0.5 + FRandom.bounded(2.0));
        charts.SetValue("RLNG", lng + 0.5 + FRandom.bounded(3.0));
        // Withdrawn charts store the date; all others store a null value.
        charts.SetValue("TERMINATED", chart.Terminated.isValid());
        charts.SetValue("TERMINATION_DATE",
                        chart.Terminated.isValid() ? QVariant(chart.Terminated) : QVariant());
        charts.SetValue("PREVIOUS", QString());
        charts.SetValue("PRESETED", false);
        charts.SetValue("VISIBLE", true);
        charts.SetValue("UPDNUM", FUpdateNumber++);
        charts.Post();
        // Editions stop at the withdrawal date, so a withdrawn chart gets no edition after it.
        FillEditions(package, chart.Id, chart.Terminated);
        made << chart;
    }
    return made;
}

// A first edition some years before the period, then a new edition every two
// to eight years.
void TPackageGenerator::FillEditions(TJEPackage& package, const QString& chartId,
                                     const QDate& terminated) {
    TMemDataSet& editions = package.Editions();
    const QDate end =
        terminated.isValid() ? terminated : QDate(FOptions.FirstYear + FOptions.Years - 1, 12, 31);
    // The first edition falls in the eight years before FirstYear, e.g. 2008-01-01..2015-12-31 for
    // 2016. It is always before any end date, so every chart gets at least one edition.
    QDate published =
        RandomDate(QDate(FOptions.FirstYear - 8, 1, 1), QDate(FOptions.FirstYear - 1, 12, 31));
    for (int k = 1; published <= end; ++k) {
        editions.Append();
        // k restarts at 1 for each chart, so edition ids are unique only with the chart id
        // appended.
        editions.SetValue("ID", QStringLiteral("E%1-%2").arg(k).arg(chartId));
        editions.SetValue("CHART", chartId);
        editions.SetValue("PUBLISHED", published);
        editions.SetValue("UPDNUM", FUpdateNumber++);
        editions.Post();
        // The next gap is 730 plus 0..2189 days, about two to eight years.
        published = published.addDays(730 + FRandom.bounded(365 * 6));
    }
}

void TPackageGenerator::FillIssues(TJEPackage& package, const QString& admiralty,
                                   const QVector<TChart>& charts) {
    TMemDataSet& issues = package.Issues();
    TMemDataSet& notes = package.Notes();
    TMemDataSet& refs = package.NoteRefs();
    const QString tag = admiralty.left(2).toUpper();
    for (int year = FOptions.FirstYear; year < FOptions.FirstYear + FOptions.Years; ++year) {
        // number runs across all the weeks of a year and restarts when the year changes.
        int number = 0; // notices are numbered afresh every year
        // 28 December always lies in the last ISO week of its year, so weeks is 52 or 53.
        const int weeks = QDate(year, 12, 28).weekNumber();
        for (int week = 1; week <= weeks; ++week) {
            // An issue comes out on the Monday of its ISO week.
            const QDate january4(year, 1, 4);
            // The Monday of ISO week 1 is the Monday on or before 4 January; e.g. 4 Jan 2016 is a
            // Monday (day 1), so week 1 starts that day and week 2 on 11 Jan.
            const QDate monday = january4.addDays(1 - january4.dayOfWeek() + 7 * (week - 1));
            // This returns rather than breaks: once an issue passes Until, all later weeks and
            // years of this admiralty are skipped too.
            if (FOptions.Until.isValid() && monday > FOptions.Until)
                return;
            const QString issueId =
                QStringLiteral("%1%2W%3").arg(tag).arg(year).arg(week, 2, 10, QLatin1Char('0'));
            issues.Append();
            issues.SetValue("ID", issueId);
            issues.SetValue("NUMBER", week);
            issues.SetValue("YEAR", year);
            issues.SetValue("ADMIRALTY", admiralty);
            issues.SetValue("VISIBLE", true);
            issues.SetValue("UPDNUM", FUpdateNumber++);
            issues.Post();
            // weekStart is 4 January plus whole weeks, which lies zero to six days after that
            // week's Monday; it only decides which withdrawn charts are skipped.
            const QDate weekStart = QDate(year, 1, 4).addDays(7 * (week - 1));
            // 80% to 120% of NoticesPerWeek, truncated; e.g. 100 per week gives 80..120 notices.
            const int count = FOptions.NoticesPerWeek * (80 + FRandom.bounded(41)) / 100;
            for (int n = 0; n < count; ++n) {
                ++number;
                // Draws 0..7 make a temporary "(T)" notice and 8..11 a preliminary "(P)" one (8%
                // and 4%); the rest have no prefix.
                const int kind = FRandom.bounded(100);
                const QString prefix = kind < 8    ? QStringLiteral("(T)")
                                       : kind < 12 ? QStringLiteral("(P)")
                                                   : QString();
                // The note id is padded to five digits within tag and year, e.g. "UK2016N00042";
                // the stored NUMBER carries the prefix but no padding.
                const QString noteId = QStringLiteral("%1%2N%3").arg(tag).arg(year).arg(
                    number, 5, 10, QLatin1Char('0'));
                notes.Append();
                notes.SetValue("ID", noteId);
                notes.SetValue("NUMBER", prefix + QString::number(number));
                notes.SetValue("ISSUE", issueId);
                notes.SetValue("CANCELED", QVariant());
                notes.SetValue("UPDNUM", FUpdateNumber++);
                notes.Post();
                // These are up to six draws, not six distinct charts: repeated or withdrawn picks
                // are skipped, so a notice can link fewer charts, even none.
                const int affected = 1 + FRandom.bounded(6);
                QList<int> picked;
                for (int r = 0; r < affected; ++r) {
                    const int pick = FRandom.bounded(int(charts.size()));
                    const TChart& chart = charts.at(pick);
                    if (picked.contains(pick) ||
                        (chart.Terminated.isValid() && chart.Terminated < weekStart))
                        continue; // each chart once; withdrawn charts get no more notices
                    picked << pick;
                    refs.Append();
                    // The link's identifier is the note's followed by a
                    // three-character tag.
                    refs.SetValue("ID",
                                  noteId + QStringLiteral("R%1").arg(r, 2, 10, QLatin1Char('0')));
                    refs.SetValue("NOTE", noteId);
                    refs.SetValue("CHART", chart.Id);
                    refs.Post();
                }
            }
        }
    }
}
