// The package's failures as the error log records them: every message the
// package and its loader window raise is logged under the package's own
// exception class, TJEPException, the formatted ones that name a table or a
// file included.

#include "TPackageFixture.h"
#include "TScriptedDialogs.h"
#include "TTestDatabase.h"
#include "TTestFiles.h"
#include "TTestRegistry.h"

#include "diag/TFileWrapper.h"
#include "exchange/TJEPackage.h"
#include "exchange/ui/TfmImporter.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

namespace {

// A package file whose CHARTS part describes SCALE as a double: the reader
// refuses the table.
QByteArray DamagedChartsPackage() {
    TJEPackage source;
    TPackageFixture::AddCatalogue(source, "RU");
    QVector<TPackageFixture::TPart> parts = TPackageFixture::Parts(TPackageFixture::Save(source));
    for (TPackageFixture::TPart& part : parts)
        if (part.Type == TJEPackage::pkCharts)
            part.Payload.replace(QByteArray("\x07\x03\x05SCALE"), QByteArray("\x07\x06\x05SCALE"));
    return TPackageFixture::Assemble(parts);
}

// The failure of operation as an exception; none when it succeeds.
std::exception_ptr FailureOf(const std::function<void()>& operation) {
    try {
        operation();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// The error log's record of exc, one "CLASS: message" a line: the head line
// first, then each further exception of the chain.
QStringList LoggedChain(std::exception_ptr exc) {
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("error.log"));
    TFileWrapper wrapper;
    wrapper.SetMode(wmFullTrace);
    wrapper.SetFilename(fileName);
    wrapper.SetMaxFileSize(100000);
    wrapper.Wrap(exc);
    const QByteArray bytes = ReadAll(fileName);
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    // A message may hold line feeds of its own (the database's do).
    static const QRegularExpression head(QStringLiteral("^[^\\[]*\\[([^\\]]*)\\] (.*)$"),
                                         QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression link(
        QStringLiteral("^\\t\\{Type: ([^;]*); Date&Time: [^;]*; Message: \"(.*)\"\\}$"),
        QRegularExpression::DotMatchesEverythingOption);
    QStringList chain;
    for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = (chain.isEmpty() ? head : link).match(line);
        if (match.hasMatch())
            chain << match.captured(1) + QStringLiteral(": ") + match.captured(2);
    }
    return chain;
}

} // namespace

class TPackageErrorLogTest : public QObject {
    Q_OBJECT

  private slots:
    // The outer links of each failure's record, in order; the database's or
    // the table reader's own error follows them.
    void messagesAreLoggedUnderThePackagesClass_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QStringList>("links"); // %F: the package file's name

        const QString jep = QStringLiteral("TJEPException: ");
        const QString charts = jep + "Table \"CHARTS\" can not be loaded from current stream!";
        const QString load = jep + "Package load from stream are failed!";
        QTest::newRow("a table part the package refuses")
            << QStringLiteral("read") << QStringList{load, charts};
        QTest::newRow("an edition of a chart the database lacks")
            << QStringLiteral("import")
            << QStringList{jep + "Import to database failed!",
                           jep + "Import table [EDITIONS] are failed!"};
        QTest::newRow("a damaged file in the loader window")
            << QStringLiteral("window")
            << QStringList{jep + "Loading data from file [%F] are failed!", load, charts};
    }
    void messagesAreLoggedUnderThePackagesClass() {
        QFETCH(QString, failure);
        QFETCH(QStringList, links);
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("damaged.jep"));
        QVERIFY(WriteFile(file, DamagedChartsPackage()));
        links.replaceInStrings(QStringLiteral("%F"), file);

        std::exception_ptr exc;
        if (failure == QLatin1String("read")) {
            TJEPackage package;
            exc = FailureOf([&] { package.LoadFromFile(file); });
        } else if (failure == QLatin1String("import")) {
            TTestDatabase fixture;
            TJEPackage package(&fixture.Database());
            TPackageFixture::AddCatalogue(package, "RU");
            TPackageFixture::AddRow(package.Editions(), {{"ID", "E-BAD"},
                                                         {"CHART", "NO-SUCH-CHART"},
                                                         {"PUBLISHED", QDate(2020, 1, 1)},
                                                         {"UPDNUM", 1}});
            exc = FailureOf([&] { package.ImportToDataBase(); });
        } else {
            TScriptedDialogs dialogs;
            TfmImporter window(nullptr);
            dialogs.FileNames.enqueue(file);
            exc = FailureOf([&] { window.btnLoadFromFileClick(); });
        }
        QVERIFY(exc);
        const QStringList logged = LoggedChain(exc);
        QVERIFY2(logged.size() > links.size(), qPrintable(logged.join('\n')));
        QCOMPARE(logged.mid(0, links.size()), links);
    }
};

VENDRA_REGISTER_TEST(TPackageErrorLogTest)

#include "tst_packageerrorlog.moc"
