#include "collection/TJournalFilter.h"

#include "base/TException.h"
#include "platform/memtable/TDisabledControls.h"
#include "platform/memtable/TMemTable.h"
#include "platform/regex/TRegex.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TQuery.h"

#include <QVector>
#include <algorithm>

namespace {

const QString kFolioId = QStringLiteral("FOLIO_ID");
const QString kChartId = QStringLiteral("CHART_ID");
const QString kFolioNumber = QStringLiteral("FOLIO_NUMBER");
const QString kFolioSuffix = QStringLiteral("FOLIO_SUFFIX");
const QString kAdmiraltyId = QStringLiteral("ADMIRALTY_ID");
const QString kCollectionId = QStringLiteral("COLLECTION_ID");
const QString kPublishedCondition = QStringLiteral("(CHART_PUBLISHED>=ON_BOARD)");

// One condition of a filter text: a list "(FIELD in ('a', 'b'))" (groups 2
// and 3) or a comparison of two fields "(LEFT>=RIGHT)" (groups 5 and 6).
const QString kConditionPattern = QStringLiteral(
    R"RE((\(\s*([^\s]+)\s+in\s+[\(]([^\(\)]+)[\)]\))|(\(\s*([\w]+)\>\=([\w]+)\s*\)))RE");
// One quoted value of a list (group 2) with the comma after it.
const QString kValuePattern = QStringLiteral(R"RE(('([^']+)'[,]?)+)RE");

// Shows every record of a table for a scope, whatever filter narrows it.
struct TAllRows {
    explicit TAllRows(TMemTable& table) : Table(table), Frozen(table), Filtered(table.Filtered()) {
        table.SetFiltered(false);
    }
    ~TAllRows() {
        try {
            Table.SetFiltered(Filtered);
        } catch (...) {
            // The filter applied before the scope, so it applies again.
        }
    }
    TMemTable& Table;
    TDisabledControls Frozen;
    bool Filtered;
};

// The visible record holding value in field; -1 when none does.
int FindRecord(const TMemTable& table, const QString& field, const QString& value,
               Qt::CaseSensitivity sensitivity) {
    const int index = table.FieldIndex(field);
    if (!table.Active() || index < 0)
        return -1;
    for (int r = 0; r < table.RecordCount(); ++r)
        if (table.RecordValue(r, index).toString().compare(value, sensitivity) == 0)
            return r;
    return -1;
}

bool HasCurrent(const TMemTable& table) {
    return table.Active() && table.RecNo() >= 0;
}

// Appends a row to target with the values of the same-named fields of a
// source record; target fields the source lacks stay empty.
void AppendCopy(TMemTable& target, const TMemTable& source, int recNo) {
    try {
        target.Append();
        for (int f = 0; f < target.FieldDefCount(); ++f) {
            const int column = source.FieldIndex(target.FieldDef(f).Name);
            if (column >= 0)
                target.SetValue(f, source.RecordValue(recNo, column));
        }
        target.Post();
    } catch (...) {
        target.Cancel();
        throw;
    }
}

// Every value of a field, first record to last, the cursor left alone.
QStringList ColumnValues(const TMemTable& table, const QString& field) {
    QStringList values;
    const int index = table.FieldIndex(field);
    if (!table.Active() || index < 0)
        return values;
    for (int r = 0; r < table.RecordCount(); ++r)
        values << table.RecordValue(r, index).toString();
    return values;
}

// "(FIELD in ('a', 'b'))", identifiers as they are.
QString ListCondition(const QString& field, const QStringList& values) {
    QStringList quoted;
    for (const QString& value : values)
        quoted << QLatin1Char('\'') + value + QLatin1Char('\'');
    return QStringLiteral("(%1 in (%2))").arg(field, quoted.join(QStringLiteral(", ")));
}

bool OnlySeparators(const QByteArray& text) {
    return std::all_of(text.cbegin(), text.cend(), [](char c) {
        return c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
    });
}

// The values of a list condition, match after match of the value pattern.
// A repeated group keeps its last pass only, so values joined by a bare ","
// come out as the last of them; the ", " that GetFilter writes makes every
// match one value. A list with other text between its quoted values (an
// identifier holding a quote) was not written for identifiers that can be
// read back, and gives no value rather than pieces of identifiers.
QStringList ListValues(const QString& list) {
    static const TRegex value(kValuePattern);
    const QByteArray subject = list.toUtf8();
    QStringList values;
    qsizetype at = 0;
    for (TRegex::TMatch match = value.Search(subject, at); match.Found;
         match = value.Search(subject, at)) {
        if (!OnlySeparators(subject.mid(at, match.Start - at)))
            return {};
        values << match.Group(2);
        at = std::max(match.End, match.Start + 1);
    }
    if (!OnlySeparators(subject.mid(at)))
        return {};
    return values;
}

} // namespace

TJournalFilter::TJournalFilter()
    : FFolios(std::make_unique<TMemTable>()), FCharts(std::make_unique<TMemTable>()),
      FFolioFilter(std::make_unique<TMemTable>()), FChartFilter(std::make_unique<TMemTable>()) {
    FFolioFilter->AddFieldDef(kFolioId, ftString, 20);
    FFolioFilter->AddFieldDef(QStringLiteral("FOLIO_CAPTION"), ftString, 100);
    FFolioFilter->AddFieldDef(QStringLiteral("ADMIRALTY_CAPTION"), ftString, 100);
    FFolioFilter->AddFieldDef(kFolioNumber, ftInteger);
    FFolioFilter->AddFieldDef(kFolioSuffix, ftString, 20);
    FChartFilter->AddFieldDef(kChartId, ftString, 20);
    FChartFilter->AddFieldDef(QStringLiteral("CHART_NUMBER"), ftString, 40);
    FChartFilter->AddFieldDef(QStringLiteral("CHART_CAPTION"), ftString, 100);
    FChartFilter->AddFieldDef(QStringLiteral("ADMIRALTY_CAPTION"), ftString, 100);
    FChartFilter->AddFieldDef(kAdmiraltyId, ftString, 20);
    FChartFilter->AddFieldDef(QStringLiteral("CHART_NO"), ftString, 20);
    FChartFilter->AddFieldDef(QStringLiteral("FOLIO_NO"), ftString, 10);
}

TJournalFilter::~TJournalFilter() = default;

// Properties.

void TJournalFilter::SetDataBase(TDatabase* value) {
    if (value == FDataBase)
        return;
    FDataBase = value;
    if (FDataBase)
        RefreshDataSet();
}

void TJournalFilter::SetAdmiralty(const QString& value) {
    const QString id = value.left(20);
    if (id == FAdmiralty)
        return;
    FAdmiralty = id;
    RefreshDataSet();
}

void TJournalFilter::SetCollection(const QString& value) {
    const QString id = value.left(20);
    if (id == FCollection)
        return;
    FCollection = id;
    RefreshDataSet();
}

// Statements.

QString TJournalFilter::FoliosStatement() {
    return QStringLiteral(R"SQL(SELECT
  FOLIOS.ID as FOLIO_ID,
  FOLIOS.NUMBER as FOLIO_NUMBER,
  FOLIOS.SUFFIX as FOLIO_SUFFIX,
  FOLIOS.NUMBER||FOLIOS.SUFFIX||'. '||FOLIOS.CAPTION as FOLIO_CAPTION,
  FOLIOS.ADMIRALTY as ADMIRALTY_ID
FROM
  FOLIOS
WHERE (FOLIOS.VISIBLE > 0) and (FOLIOS.ADMIRALTY = :ADMIRALTY_ID)
ORDER BY FOLIOS.NUMBER, FOLIOS.SUFFIX;)SQL");
}

QString TJournalFilter::ChartsStatement() {
    return QStringLiteral(R"SQL(SELECT
  CHART_INFO.*,
  CHARTS.CAPTION as CHART_CAPTION
FROM
  (SELECT
      CHARTS.REF_ID,
      CHARTS.CHART_ID,
      CHARTS.CHART_PREFIX,
      CHARTS.CHART_NUMBER,
      CHARTS.CHART_SUFFIX,
      CHARTS.FOLIO_ID,
      CHARTS.CHART_PREFIX||CHARTS.CHART_NUMBER||CHARTS.CHART_SUFFIX as CHART_No,
      FOLIOS.ADMIRALTY as ADMIRALTY_ID,
      FOLIOS.NUMBER as FOLIO_NUMBER,
      FOLIOS.SUFFIX as FOLIO_SUFFIX,
      FOLIOS.NUMBER||FOLIOS.SUFFIX as FOLIO_No
  FROM
    /*Select common information about charts at collection*/
    (SELECT
      REFS.REF_ID,
      REFS.REF_CHART as CHART_ID,
      CHARTS.PREFIX as CHART_PREFIX,
      CHARTS.NUMBER as CHART_NUMBER,
      CHARTS.SUFFIX as CHART_SUFFIX,
      CHARTS.FOLIO as FOLIO_ID
    FROM
      /*Collection ship chart list*/
      (SELECT
        REFS.REF_ID as REF_ID,
        REFS.CHART_ID as REF_CHART,
        MAX(EDITIONS.PUBLISHED) as CHART_PUBLISHED
      FROM
        (SELECT
          ID as REF_ID,
          CHART as CHART_ID
        FROM
          COLLECTION_REFS
        WHERE COLLECTION = :COLLECTION_ID
        ) REFS
      LEFT OUTER JOIN
         EDITIONS
      ON REFS.CHART_ID = EDITIONS.CHART
      GROUP BY
        REFS.REF_ID,
        REFS.CHART_ID) as REFS
    LEFT OUTER JOIN
      CHARTS
    ON CHARTS.ID = REFS.REF_CHART) as CHARTS
  JOIN
    (SELECT * FROM FOLIOS WHERE ADMIRALTY = :ADMIRALTY_ID) as FOLIOS
  ON CHARTS.FOLIO_ID = FOLIOS.ID) as CHART_INFO
LEFT OUTER JOIN
  CHARTS
ON CHART_INFO.CHART_ID = CHARTS.ID
ORDER BY CHART_NUMBER;)SQL");
}

// Loading.

void TJournalFilter::CloseAll() {
    FFolios->Close();
    FFolioFilter->Close();
    FCharts->Close();
    FCharts->SetFiltered(false);
    FCharts->SetFilter(QString());
    FChartFilter->Close();
}

void TJournalFilter::RefreshDataSet() {
    CloseAll();
    if (!FDataBase || !FDataBase->Connected() || FAdmiralty.isEmpty() || FCollection.isEmpty())
        return;
    try {
        TQuery folios(*FDataBase, FDataBase->ReadTransaction(), FoliosStatement());
        folios.SetParam(kAdmiraltyId, FAdmiralty);
        folios.ExecQuery();
        FFolios->LoadFromQuery(folios, TMemTable::TLoadMode::Copy);
        FFolioFilter->Open();
        TQuery charts(*FDataBase, FDataBase->ReadTransaction(), ChartsStatement());
        charts.SetParam(kCollectionId, FCollection);
        charts.SetParam(kAdmiraltyId, FAdmiralty);
        charts.ExecQuery();
        FCharts->LoadFromQuery(charts, TMemTable::TLoadMode::Copy);
        FChartFilter->Open();
    } catch (...) {
        CloseAll();
        throw;
    }
}

// Choosing.

// The chosen folios in number order; the current one stays current.
void TJournalFilter::SortChosenFolios() {
    if (!FFolioFilter->Active())
        return;
    const QString current =
        HasCurrent(*FFolioFilter) ? FFolioFilter->AsString(kFolioId) : QString();
    TDisabledControls frozen(*FFolioFilter);
    FFolioFilter->SortOnFields({QStringLiteral("FOLIO_NUMBER;FOLIO_SUFFIX")}, true);
    const int record = FindRecord(*FFolioFilter, kFolioId, current, Qt::CaseSensitive);
    if (record >= 0)
        FFolioFilter->SetRecNo(record);
}

// While folios are chosen, Charts shows only their charts. A quote inside an
// identifier is doubled, as the table's expressions write it.
void TJournalFilter::Narrow() {
    QStringList quoted;
    for (QString id : ColumnValues(*FFolioFilter, kFolioId))
        quoted << QLatin1Char('\'') + id.replace(QLatin1Char('\''), QStringLiteral("''")) +
                      QLatin1Char('\'');
    TDisabledControls frozen(*FCharts);
    if (quoted.isEmpty()) {
        FCharts->SetFiltered(false);
        FCharts->SetFilter(QString());
        return;
    }
    FCharts->SetFilter(QStringLiteral("FOLIO_ID in (%1)").arg(quoted.join(QLatin1Char(','))));
    FCharts->SetFiltered(true);
}

void TJournalFilter::AddFolio() {
    if (!HasCurrent(*FFolios) || !FFolioFilter->Active())
        return;
    if (FindRecord(*FFolioFilter, kFolioId, FFolios->AsString(kFolioId), Qt::CaseSensitive) < 0)
        AppendCopy(*FFolioFilter, *FFolios, FFolios->RecNo());
    SortChosenFolios();
    Narrow();
}

void TJournalFilter::RemoveFolio() {
    if (!HasCurrent(*FFolioFilter))
        return;
    FFolioFilter->Delete();
    Narrow();
}

void TJournalFilter::AddChart() {
    if (!HasCurrent(*FCharts) || !FChartFilter->Active())
        return;
    if (FindRecord(*FChartFilter, kChartId, FCharts->AsString(kChartId), Qt::CaseSensitive) < 0)
        AppendCopy(*FChartFilter, *FCharts, FCharts->RecNo());
}

void TJournalFilter::RemoveChart() {
    if (HasCurrent(*FChartFilter))
        FChartFilter->Delete();
}

void TJournalFilter::Clear() {
    FFolioFilter->EmptyTable();
    FChartFilter->EmptyTable();
    Narrow();
}

// The filter text.

QString TJournalFilter::GetFilter() const {
    QStringList conditions;
    const QStringList folios = ColumnValues(*FFolioFilter, kFolioId);
    if (!folios.isEmpty())
        conditions << ListCondition(kFolioId, folios);
    const QStringList charts = ColumnValues(*FChartFilter, kChartId);
    if (!charts.isEmpty())
        conditions << ListCondition(kChartId, charts);
    if (FHideInvalid)
        conditions << kPublishedCondition;
    return conditions.join(QStringLiteral(" and "));
}

void TJournalFilter::SetFilter(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        Clear();
        return;
    }
    static const TRegex condition(kConditionPattern);
    const QByteArray subject = trimmed.toUtf8();
    qsizetype at = 0;
    for (TRegex::TMatch match = condition.Search(subject, at); match.Found;
         match = condition.Search(subject, at)) {
        if (!match.Group(3).isEmpty())
            AddListCondition(match.Group(2).toUpper(), match.Group(3));
        else
            SetComparison(match.Group(5), match.Group(6));
        at = std::max(match.End, match.Start + 1);
    }
}

void TJournalFilter::AddListCondition(const QString& field, const QString& values) {
    for (const QString& value : ListValues(values)) {
        if (field == kFolioId) {
            AddChosenValue(field, value);
            SortChosenFolios();
        } else if (field == kChartId) {
            AddChosenValue(field, value);
        } else {
            throw TException::CreateFmt(QStringLiteral("Unknown filter field: \"%s\"!"), {field});
        }
    }
}

// Only the comparison GetFilter writes ticks the box; any other unticks it.
void TJournalFilter::SetComparison(const QString& left, const QString& right) {
    FHideInvalid = left == QLatin1String("CHART_PUBLISHED") && right == QLatin1String("ON_BOARD");
}

// The source row is looked for among all its rows: a chart chosen before
// its folio was narrowed away still belongs to the filter the text was
// written from.
void TJournalFilter::AddChosenValue(const QString& field, const QString& value) {
    TMemTable& source = field == kFolioId ? *FFolios : *FCharts;
    TMemTable& chosen = field == kFolioId ? *FFolioFilter : *FChartFilter;
    if (!chosen.Active() || FindRecord(chosen, field, value, Qt::CaseInsensitive) >= 0)
        return;
    {
        TAllRows all(source);
        const int record = FindRecord(source, field, value, Qt::CaseInsensitive);
        if (record < 0)
            return;
        AppendCopy(chosen, source, record);
    }
    Narrow();
}

// The page header.

QStringList TJournalFilter::FolioNumbers() const {
    struct TNumber {
        int Number;
        QString Suffix;
    };
    QVector<TNumber> numbers;
    const TMemTable& folios = *FFolioFilter;
    const int number = folios.FieldIndex(kFolioNumber);
    const int suffix = folios.FieldIndex(kFolioSuffix);
    for (int r = 0; r < folios.RecordCount(); ++r)
        numbers.append(
            {folios.RecordValue(r, number).toInt(), folios.RecordValue(r, suffix).toString()});
    std::stable_sort(numbers.begin(), numbers.end(), [](const TNumber& a, const TNumber& b) {
        if (a.Number != b.Number)
            return a.Number < b.Number;
        return a.Suffix.compare(b.Suffix, Qt::CaseInsensitive) < 0;
    });
    QStringList texts;
    for (const TNumber& item : std::as_const(numbers))
        texts << QString::number(item.Number) + item.Suffix;
    return texts;
}
