// The layout file's numbers are held to ranges before use, so that a damaged
// or hand-made gui.ini cannot overflow the window's or the grid's arithmetic,
// and a gui.ini that is no regular file is refused without being opened.

#include "TTestRegistry.h"

#include "app/TLayoutStore.h"
#include "app/TfrmMain.h"
#include "base/EError.h"
#include "platform/memtable/TMemTable.h"
#include "widgets/grid/TDataGrid.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMainWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {

const QRect kBuilt(10, 20, 500, 300);

QVector<TGridColumn> ThreeColumns() {
    return {{QStringLiteral("ID"), QStringLiteral("Id"), 100},
            {QStringLiteral("NAME"), QStringLiteral("Name"), 200},
            {QStringLiteral("NOTES"), QStringLiteral("Notes"), 100}};
}

void Fill(TMemTable& table) {
    table.AddFieldDef(QStringLiteral("ID"), ftInteger);
    table.AddFieldDef(QStringLiteral("NAME"), ftString, 40);
    table.AddFieldDef(QStringLiteral("NOTES"), ftString, 400);
    table.Open();
    for (int id = 1; id <= 3; ++id) {
        table.Append();
        table.SetValue(QStringLiteral("ID"), id);
        table.SetValue(QStringLiteral("NAME"), QStringLiteral("Name %1").arg(id));
        table.SetValue(QStringLiteral("NOTES"), QStringLiteral("Notes %1").arg(id));
        table.Post();
    }
}

// A [MainGrid] section of the window's keys and the first column's widths,
// the three columns named by their fields.
QByteArray Layout(const QStringList& window, const QStringList& column, const QString& places) {
    QStringList lines{QStringLiteral("[MainGrid]")};
    for (const QString& line : window)
        lines << QStringLiteral("<P>.") + line;
    const QString prefix = QStringLiteral("DBGridEh.<P>.Columns.");
    lines << prefix + QStringLiteral("ColumnsIndex=") + places;
    lines << prefix + QStringLiteral("<Item1>=ID") << prefix + QStringLiteral("<Item2>=NAME")
          << prefix + QStringLiteral("<Item3>=NOTES");
    for (const QString& line : column)
        lines << prefix + QStringLiteral("<Item1>.") + line;
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

QSize ScreenBound(const QSize& size) {
    return size.boundedTo(QGuiApplication::primaryScreen()->availableVirtualGeometry().size());
}

bool Write(const QString& fileName, const QByteArray& bytes) {
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A window as built before the layout is restored, with the grid named as
// the main window's.
struct TWindow {
    TWindow() {
        Grid = new TDataGrid(&Window);
        Grid->setObjectName(QStringLiteral("DBGridEh"));
        Window.setCentralWidget(Grid);
        Window.setGeometry(kBuilt);
    }
    QMainWindow Window;
    TDataGrid* Grid;
};

} // namespace

class TLayoutStoreTest : public QObject {
    Q_OBJECT

  private slots:
    // Window positions within -32000..32000, sizes within 0..32000 and the
    // desktop's free area, column widths within 0..10000, places within the
    // stored list; a number beyond the int range is no number and leaves
    // the value as built. Numbers within the ranges come back as they are.
    void clampsNumbers_data() {
        QTest::addColumn<QByteArray>("layout");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QList<int>>("widths"); // Width, MinWidth, MaxWidth of the first column
        QTest::addColumn<QList<int>>("order");

        const QString max = QStringLiteral("2147483647");
        const QString min = QStringLiteral("-2147483648");
        QTest::newRow("the largest int everywhere")
            << Layout({"Left=" + max, "Top=" + max, "Width=" + max, "Height=" + max},
                      {"Width=" + max, "MinWidth=" + max, "MaxWidth=" + max},
                      QStringList{max, max, max}.join(QLatin1Char(',')))
            << QRect(QPoint(32000, 32000), ScreenBound(QSize(32000, 32000)))
            << QList<int>{10000, 10000, 10000} << QList<int>{0, 1, 2};
        QTest::newRow("the smallest int and other negatives")
            << Layout({"Left=" + min, "Top=-32001", "Width=300", "Height=200"},
                      {"Width=" + min, "MinWidth=-5", "MaxWidth=" + min}, min + ",1,0")
            << QRect(-32000, -32000, 300, 200) << QList<int>{100, 0, 0} << QList<int>{2, 1, 0};
        QTest::newRow("a negative size")
            << Layout({"Left=0", "Top=0", "Width=-400", "Height=" + max}, {"Width=0"}, "0,1,2")
            << kBuilt << QList<int>{100, 0, 0} << QList<int>{0, 1, 2};
        QTest::newRow("hexadecimal largest int")
            << Layout({"Left=$7FFFFFFF", "Top=0x7fffffff", "Width=$7D00", "Height=0x7D01"},
                      {"Width=$7FFFFFFF", "MinWidth=0x7FFFFFFF", "MaxWidth=$2710"}, "2,1,0")
            << QRect(QPoint(32000, 32000), ScreenBound(QSize(32000, 32000)))
            << QList<int>{10000, 10000, 10000} << QList<int>{2, 1, 0};
        QTest::newRow("beyond the int range")
            << Layout({"Left=99999999999", "Top=-99999999999", "Width=400", "Height=250"},
                      {"Width=99999999999", "MinWidth=$FFFFFFFFFF", "MaxWidth=4294967296"},
                      "99999999999,0,1")
            << QRect(kBuilt.topLeft(), QSize(400, 250)) << QList<int>{100, 0, 0}
            << QList<int>{1, 2, 0};
        QTest::newRow("within the ranges")
            << Layout({"Left=-100", "Top=40", "Width=320", "Height=240"},
                      {"Width=9999", "MinWidth=10", "MaxWidth=10000"}, "1,2,0")
            << QRect(-100, 40, 320, 240) << QList<int>{9999, 10, 10000} << QList<int>{2, 0, 1};
    }
    void clampsNumbers() {
        QFETCH(QByteArray, layout);
        QFETCH(QRect, geometry);
        QFETCH(QList<int>, widths);
        QFETCH(QList<int>, order);
        QTemporaryDir dir;
        const QString fileName = dir.filePath(QStringLiteral("gui.ini"));
        QVERIFY(Write(fileName, layout));
        // Without a table the grid keeps the widths as set, not as shown.
        TWindow built;
        built.Grid->SetColumns(ThreeColumns());
        QCOMPARE(built.Window.geometry(), kBuilt);

        TLayoutStore(fileName, QStringLiteral("MainGrid")).Restore(built.Window, *built.Grid);

        QCOMPARE(built.Window.geometry(), geometry);
        const TGridColumn first = built.Grid->Columns().at(0);
        QCOMPARE((QList<int>{first.Width, first.MinWidth, first.MaxWidth}), widths);
        QCOMPARE(built.Grid->ColumnOrder(), order);
        QCOMPARE(built.Grid->Columns().at(1).Width, 200);
    }

    // A grid over rows, shown, takes the largest widths the file may give;
    // its sections stay within the column limit.
    void shownGridTakesTheLargestWidths() {
        QTemporaryDir dir;
        const QString fileName = dir.filePath(QStringLiteral("gui.ini"));
        const QString max = QStringLiteral("2147483647");
        QByteArray layout = Layout({"Width=" + max, "Height=" + max},
                                   {"Width=" + max, "MinWidth=" + max, "MaxWidth=" + max}, "0,1,2");
        for (const char* item : {"<Item2>", "<Item3>"})
            for (const char* property : {"Width", "MinWidth", "MaxWidth"})
                layout += QStringLiteral("DBGridEh.<P>.Columns.%1.%2=%3\n")
                              .arg(QLatin1String(item), QLatin1String(property), max)
                              .toUtf8();
        QVERIFY(Write(fileName, layout));
        TMemTable table;
        Fill(table);
        TWindow built;
        built.Grid->SetAutoFitColWidths(true);
        built.Grid->SetDataSource(&table, ThreeColumns());
        built.Window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&built.Window));

        TLayoutStore(fileName, QStringLiteral("MainGrid")).Restore(built.Window, *built.Grid);
        QCoreApplication::processEvents();

        QTRY_COMPARE(built.Window.size(), ScreenBound(QSize(32000, 32000)));
        const QHeaderView* header = built.Grid->horizontalHeader();
        for (int section = 0; section < header->count(); ++section)
            QCOMPARE(header->sectionSize(section), 10000);
    }

    // The main window opens with a layout file of extreme numbers, at the
    // clamped place and size.
    void mainWindowOpensWithExtremeLayout() {
        QTemporaryDir dir;
        const QString max = QStringLiteral("2147483647");
        QVERIFY(Write(dir.filePath(QStringLiteral("gui.ini")),
                      Layout({"Left=" + QStringLiteral("-2147483648"), "Top=" + max, "Width=" + max,
                              "Height=" + max, "WindowState=" + max},
                             {"Width=" + max, "MinWidth=" + max, "MaxWidth=" + max},
                             QStringList{max, max, max}.join(QLatin1Char(',')))));
        TfrmMain window(dir.path() + QLatin1Char('/'));

        window.show();

        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(window.size(), ScreenBound(QSize(32000, 32000)));
        // The platform may shift the window by its frame.
        QVERIFY2((window.pos() - QPoint(-32000, 32000)).manhattanLength() <= 8,
                 qPrintable(QStringLiteral("%1,%2").arg(window.x()).arg(window.y())));
    }

    // A gui.ini that is no regular file, or larger than a settings file,
    // fails the restore with its name and the reason, before it is opened,
    // and leaves the window as built; saving leaves it as it is.
    void refusesWhatIsNoSettingsFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");

        QTest::newRow("a named pipe with no writer") << "pipe"
                                                     << "Not a regular file";
        QTest::newRow("a device giving bytes without end") << "device"
                                                           << "Not a regular file";
        QTest::newRow("a folder") << "folder"
                                  << "Not a regular file";
        QTest::newRow("a mebibyte and a byte")
            << "large"
            << "The file is larger than the limit of 1048576 bytes (1 MiB).";
    }
    void refusesWhatIsNoSettingsFile() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QString fileName = dir.filePath(QStringLiteral("gui.ini"));
        const QByteArray large =
            Layout({"Width=300", "Height=200"}, {}, "0,1,2") + QByteArray(1 << 20, ';');
        if (kind == QLatin1String("pipe"))
            QCOMPARE(::mkfifo(QFile::encodeName(fileName).constData(), 0600), 0);
        else if (kind == QLatin1String("device"))
            fileName = QStringLiteral("/dev/zero");
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(fileName));
        else
            QVERIFY(Write(fileName, large));
        TWindow built;
        built.Grid->SetColumns(ThreeColumns());
        const TLayoutStore store(fileName, QStringLiteral("MainGrid"));
        QElapsedTimer timer;
        timer.start();

        try {
            store.Restore(built.Window, *built.Grid);
            QFAIL("the layout was read");
        } catch (const EError& e) {
            QCOMPARE(e.ClassName(), QStringLiteral("EFOpenError"));
            QCOMPARE(e.Message(),
                     QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, reason));
        }
        QCOMPARE(built.Window.geometry(), kBuilt);
        store.Save(built.Window, *built.Grid);

        const QFileInfo after(fileName);
        QVERIFY(after.exists());
        QCOMPARE(after.isFile(), kind == QLatin1String("large"));
        if (kind == QLatin1String("large")) {
            QFile file(fileName);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(file.readAll() == large);
        }
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
    }
};

VENDRA_REGISTER_TEST(TLayoutStoreTest)

#include "tst_layoutstore.moc"
