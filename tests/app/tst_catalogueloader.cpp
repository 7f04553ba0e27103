// The catalogue tool's window on a real database: its pages and buttons,
// the listing taken through "Open", "Calculate" and "Import new editions"
// (a new edition given its chart in the "Chart No" drop-down), the
// catalogue server read through ODBC (a SQLite file through its ODBC driver
// stands in for it), a silent server that must not freeze the window or let
// a second command in, and how an administrator opens the tool.

#include "TCatalogueFixture.h"
#include "TJournalWindowFixture.h"
#include "TMainWindowParts.h"
#include "TScriptedDialogs.h"
#include "TSilentListener.h"
#include "TTestFiles.h"
#include "TTestRegistry.h"

#include "app/TfrmMain.h"
#include "catalogue/TRuCatalog.h"
#include "catalogue/TUdbServer.h"
#include "catalogue/ui/TCatalogueCommands.h"
#include "catalogue/ui/TfmRuCatalogLoader.h"
#include "diag/TExceptionInfo.h"
#include "platform/memtable/TMemTable.h"
#include "platform/odbc/TOdbcConnection.h"
#include "widgets/grid/TDataGrid.h"
#include "widgets/grid/TLookupDelegate.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Entry("10001", "2016       ") gives "10001| 1    |2016       |"; the date text is used exactly
// as given, padding included.
QString Entry(const QString& chart, const QString& date) {
    return chart + QStringLiteral("| 1    |") + date + QLatin1Char('|');
}

// Charts 10001-RU (edition 1 March 2015, in force) and 10002-RU (withdrawn).
void Seed(TCatalogueFixture& fixture) {
    fixture.AddChart("10001-RU", "", 10001, "");
    fixture.AddEdition("10001-RU", QDate(2015, 3, 1));
    fixture.AddChart("10002-RU", "", 10002, "", true);
}

// Sorted so that comparisons do not depend on the order of the children.
QStringList Buttons(const TfmRuCatalogLoader& loader) {
    QStringList enabled;
    for (const QPushButton* button : loader.findChildren<QPushButton*>())
        if (button->isEnabled())
            enabled << button->objectName();
    enabled.sort();
    return enabled;
}

// Values of one field in record order.
QVariantList Column(TMemTable& table, const QString& field) {
    QVariantList values;
    for (int row = 0; row < table.RecordCount(); ++row)
        values << table.RecordValue(row, table.FieldIndex(field));
    return values;
}

// The server's statement answered by SQLite: one chart that the server says
// is withdrawn, and one the database lacks.
const QString kServerRows = QStringLiteral(
    "select 5001 as ID_NUM, 10001 as COD_INT, '' as COD, 'Neva' as CAPTION_ENG, "
    "1 as FOLIO_COD_INT, '' as FOLIO_COD, 50000 as MASHTAB, 59.5 as LOW_LEFT_LATITUDE, "
    "28.25 as LOW_LEFT_LONGITUDE, 60.125 as UP_RIGHT_LATITUDE, 30.5 as UP_RIGHT_LONGITUDE, "
    "1 as OLD, '' as PREFIX "
    "union all select 6001, 6001, '', 'Ladoga', 1, '', 250000, null, null, null, null, null, ''");

} // namespace

class TCatalogueLoaderTest : public QObject {
    Q_OBJECT

  private slots:
    // Checks the window before any server connection: its title, stay-on-top flag, admiralty, tab
    // texts as spelled, status width, empty-grid text and the buttons enabled at the start.
    void opensOnTheNationalCatalogue() {
        TCatalogueFixture fixture;
        Seed(fixture);
        TfmRuCatalogLoader loader;
        loader.SetDataBase(&fixture.Db());
        loader.SetUDBConnString(QStringLiteral("Driver=SQLite3;Database=/nonexistent"));
        loader.OpenTables();
        QCOMPARE(loader.windowTitle(), QStringLiteral("Ru-chart catalog loader..."));
        QVERIFY(loader.windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(loader.Admiralty(), QStringLiteral("RU-UNiO"));
        QStringList tabs;
        for (int i = 0; i < loader.PageControl->count(); ++i)
            tabs << loader.PageControl->tabText(i);
        QCOMPARE(tabs, (QStringList{"Update termination", "Load cataloge file",
                                    "Calculate new editions", "Import to database"}));
        QVERIFY(loader.StatusPanel->minimumWidth() >= 300);
        QCOMPARE(loader.dgCatalog->EmptyDataText(), QStringLiteral("DO DATA"));
        // Only the chart in force, with its edition.
        QCOMPARE(loader.dgDBEditions->model()->rowCount(), 1);
        QCOMPARE(Buttons(loader), (QStringList{"btnCalcNewEditions", "btnConnect",
                                               "btnImpNewEdition", "btnLoadCatalog"}));
        // Every button has a mnemonic of its own.
        QSet<QChar> letters;
        // A button without '&' fails with its name. Letters are folded to lower case, so "&A" and
        // "&a" count as the same mnemonic. The set is as large as the button list only when no two
        // buttons share a letter.
        for (const QPushButton* button : loader.findChildren<QPushButton*>()) {
            const qsizetype at = button->text().indexOf(QLatin1Char('&'));
            QVERIFY2(at >= 0, qPrintable(button->objectName()));
            letters.insert(button->text().at(at + 1).toLower());
        }
        QCOMPARE(letters.size(), loader.findChildren<QPushButton*>().size());
    }

    void listingToImportThroughTheButtons() {
        TScriptedDialogs dialogs;
        QTemporaryDir folder;
        TCatalogueFixture fixture;
        Seed(fixture);
        const QString listing = folder.filePath(QStringLiteral("catalogue.txt"));
        // A title line, then chart 10001 with its seeded date, 10001 again with only a year, and
        // 10099, which the database lacks.
        QVERIFY(WriteFile(
            listing,
            TWin1251Codec::Encode(QStringLiteral("Catalogue\r\n") + Entry("10001", "01.03.2015 ") +
                                  Entry("10001", "2016       ") + Entry("10099", "01.02.2016 "))));
        TfmRuCatalogLoader loader;
        loader.SetDataBase(&fixture.Db());
        loader.OpenTables();
        loader.show();
        QVERIFY(QTest::qWaitForWindowExposed(&loader));

        dialogs.FileNames << listing;
        loader.btnLoadCatalogClick();
        QCOMPARE(loader.StatusPanel->text(), QStringLiteral("Loaded chart from catalog: 3"));
        loader.btnCalcNewEditionsClick();
        TMemTable& editions = loader.Catalog().dsNewEditions();
        // The two new editions are 10001 for 2016 and 10099; the second has no chart in the
        // database, so its CHART_ID is null.
        QCOMPARE(Column(editions, QStringLiteral("CHART_ID")),
                 (QVariantList{QStringLiteral("10001-RU"), QVariant()}));
        QCOMPARE(loader.StatusPanel->text(),
                 QStringLiteral("Validated 3/3 charts at database catalog, new editions count: 2"));

        // The row without a chart makes the whole import fail.
        QStringList chain;
        // The failed import leaves only the seeded edition, so none of the rows was stored, and
        // the button stays enabled for another try.
        try {
            loader.btnImpNewEditionClick();
        } catch (...) {
            chain = TExceptionInfo::Messages(std::current_exception());
        }
        QCOMPARE(chain.value(0), QStringLiteral("Failed to import charts publications"));
        QCOMPARE(fixture.Editions(), QStringList{"10001-RU|2015-03-01"});
        QVERIFY(loader.btnImpNewEdition->isEnabled());

        // The user gives it a chart in the "Chart No" drop-down.
        loader.PageControl->setCurrentIndex(2);
        TDataGrid& grid = *loader.dgNewEditions;
        // Row 1 is the edition without a chart.
        grid.setCurrentIndex(grid.model()->index(1, editions.FieldIndex(QStringLiteral("CHART"))));
        QVERIFY(grid.EditCurrentCell());
        QWidget* editor = QApplication::focusWidget();
        // Exactly one row matches "10002", the withdrawn chart, so the drop-down also lists charts
        // that are not in force.
        QCOMPARE(TLookupDelegate::Narrow(editor, QStringLiteral("10002")), 1);
        TLookupDelegate::Choose(editor, 0);
        // PostEdit commits through the delegate's setModelData, which writes the key to CHART_ID
        // and the shown number to CHART.
        grid.PostEdit();
        QCOMPARE(Column(editions, QStringLiteral("CHART_ID")),
                 (QVariantList{QStringLiteral("10001-RU"), QStringLiteral("10002-RU")}));
        QCOMPARE(editions.RecordValue(1, editions.FieldIndex(QStringLiteral("CHART"))),
                 QVariant(QStringLiteral("10002")));

        loader.btnImpNewEditionClick();
        // The year-only entry is stored as 1 January 2016, and the 10099 entry is stored under the
        // chart chosen for it.
        QCOMPARE(fixture.Editions(), (QStringList{"10001-RU|2015-03-01", "10001-RU|2016-01-01",
                                                  "10002-RU|2016-02-01"}));
        QCOMPARE(dialogs.Messages.last().Text, QStringLiteral("Import edition successfuly done!"));
        // Disabled after a successful import until Repaint enables it again.
        QVERIFY(!loader.btnImpNewEdition->isEnabled());
        loader.Repaint();
        QVERIFY(loader.btnImpNewEdition->isEnabled());
    }

    void serverRowsUpdateWithdrawalsAndAddCharts() {
        TScriptedDialogs dialogs;
        QTemporaryDir folder;
        TCatalogueFixture fixture;
        Seed(fixture);
        TfmRuCatalogLoader loader;
        loader.SetDataBase(&fixture.Db());
        loader.OpenTables();
        // The server statement is replaced by kServerRows, answered by a SQLite file in the
        // temporary folder through its ODBC driver.
        loader.Server().Statement = kServerRows;
        loader.SetUDBConnString(
            QStringLiteral("Driver=SQLite3;Database=%1;").arg(folder.filePath("udb.db")));

        loader.btnConnectClick();
        QCOMPARE(loader.ServerRows().size(), 2);
        QCOMPARE(Buttons(loader),
                 (QStringList{"btnCalcNewEditions", "btnDisconnect", "btnImpNewEdition",
                              "btnLoadCatalog", "btnUpdateTerm"}));
        loader.btnUpdateTermClick();
        // The message names 6001 as the one new chart.
        QCOMPARE(dialogs.Messages.last().Text, QStringLiteral("Найдены 1 новые карты: 6001;"));
        TMemTable& terms = loader.Catalog().mtbTermsEh();
        QCOMPARE(terms.RecordCount(), 1);
        // The terms table holds 10001, which the server marks with OLD = 1.
        QCOMPARE(terms.RecordValue(0, terms.FieldIndex(QStringLiteral("NUMBER"))), QVariant(10001));
        // Both seeded charts end up terminated, and 6001 is added with folio 1-RU and scale
        // 250000.
        QCOMPARE(fixture.Rows("SELECT ID, TERMINATED, FOLIO, SCALE FROM CHARTS ORDER BY ID"),
                 (QStringList{"10001-RU|1|1-RU|<null>", "10002-RU|1|1-RU|<null>",
                              "6001-RU|0|1-RU|250000"}));

        // Disconnecting clears the server rows, disables the server-only command and enables
        // Connect again.
        loader.btnDisconnectClick();
        QVERIFY(loader.ServerRows().isEmpty());
        QVERIFY(!loader.btnUpdateTerm->isEnabled());
        QVERIFY(loader.btnConnect->isEnabled());
    }

    // A server that takes the connection and never answers: the window goes
    // on processing its events, no other command runs meanwhile, and the
    // attempt ends with the driver's message within the login time-out,
    // without the password.
    void silentServerNeitherFreezesNorLetsASecondCommandIn() {
        TScriptedDialogs dialogs;
        QTemporaryDir folder;
        TCatalogueFixture fixture;
        Seed(fixture);
        TSilentListener server;
        QVERIFY(server.Port() > 0);
        const QString listing = folder.filePath(QStringLiteral("catalogue.txt"));
        QVERIFY(WriteFile(listing, TWin1251Codec::Encode(Entry("10001", "2016       "))));
        TfmRuCatalogLoader loader;
        loader.SetDataBase(&fixture.Db());
        loader.OpenTables();
        dialogs.FileNames << listing;
        loader.btnLoadCatalogClick();
        // In seconds; the 8000 ms bound below leaves several times this for the attempt to end.
        loader.Server().Connection().LoginTimeout = 2;
        loader.SetUDBConnString(QStringLiteral("Provider=SQLOLEDB.1;Password=n0t-for-logs;"
                                               "User ID=reader;Initial Catalog=udb;"
                                               "Data Source=127.0.0.1,%1")
                                    .arg(server.Port()));

        bool ticked = false;
        QStringList enabledMeanwhile;
        int newEditionsMeanwhile = -1;
        // This fires at 300 ms only if btnConnectClick keeps processing events while it waits. It
        // then records what the window allows while the connection is running.
        QTimer::singleShot(300, &loader, [&] {
            ticked = loader.Busy();
            enabledMeanwhile = Buttons(loader);
            loader.btnCalcNewEditionsClick(); // refused while the connection runs
            // 0 shows that the calculation was refused: the loaded entry for 10001 in 2016 would
            // otherwise give one new edition.
            newEditionsMeanwhile = loader.Catalog().dsNewEditions().RecordCount();
        });
        QElapsedTimer clock;
        clock.start();
        QStringList chain;
        try {
            loader.btnConnectClick();
        } catch (...) {
            chain = TExceptionInfo::Messages(std::current_exception());
        }
        QVERIFY2(clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(ticked);
        QCOMPARE(enabledMeanwhile, QStringList());
        QCOMPARE(newEditionsMeanwhile, 0);
        QVERIFY(!chain.isEmpty());
        // The connection string's password must not appear in any message of the chain.
        QVERIFY2(!chain.join('\n').contains("n0t-for-logs"), qPrintable(chain.join('\n')));
        QVERIFY(!loader.Busy());
        QVERIFY(!loader.ServerConnected());
        // Afterwards the buttons are back to the set enabled before the attempt.
        QCOMPARE(Buttons(loader), (QStringList{"btnCalcNewEditions", "btnConnect",
                                               "btnImpNewEdition", "btnLoadCatalog"}));
    }

    // The menu stays hidden; the administrator's switch gives the command
    // its shortcut and opens the tool once connected, with the settings'
    // catalogue server string.
    void administratorOpensTheTool() {
        TJournalWindowFixture fixture;
        auto window = fixture.Connected();
        QAction* command = Action(*window, "mmUpdateRuCatalog");
        QVERIFY(!Menu(*window, "mmAdminTools")->menuAction()->isVisible());
        QVERIFY(command->shortcut().isEmpty());
        // Only an argument list that holds "--catalogue-tool" asks for the tool.
        QVERIFY(TCatalogueCommands::Requested({"vendra", "--catalogue-tool"}));
        QVERIFY(!TCatalogueCommands::Requested({"vendra"}));

        QString seen;
        // Arms a one-shot timer before the call that opens the modal tool, since that call waits
        // until the dialog closes. The timer records the tool's connection string and rejects the
        // tool, which ends its modal loop.
        const auto closeWhenOpen = [&] {
            QTimer::singleShot(100, window.get(), [&] {
                if (auto* loader =
                        qobject_cast<TfmRuCatalogLoader*>(QApplication::activeModalWidget())) {
                    seen = loader->UDBConnString();
                    loader->reject();
                }
            });
        };
        closeWhenOpen();
        // Gives the command its shortcut and opens the tool, while the menu stays hidden.
        window->EnableCatalogueTool();
        QTRY_COMPARE(seen, window->UDBConnString());
        QVERIFY(!Menu(*window, "mmAdminTools")->menuAction()->isVisible());
        QCOMPARE(command->shortcut(), QKeySequence(TCatalogueCommands::kShortcut));
        // Adding the action to the window keeps its shortcut working even though the menu holding
        // it stays hidden.
        QVERIFY(window->actions().contains(command));

        seen.clear();
        closeWhenOpen();
        command->trigger();
        // The plain comparison expects trigger to return only after the timer has closed the tool.
        QCOMPARE(seen, window->UDBConnString());
    }
};

VENDRA_REGISTER_TEST(TCatalogueLoaderTest)
#include "tst_catalogueloader.moc"
