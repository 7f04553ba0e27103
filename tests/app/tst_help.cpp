#include "TExternalReaders.h"
#include "TTestFiles.h"
#include "TTestRegistry.h"

#include "app/TfrmMain.h"
#include "base/TException.h"
#include "platform/os/THelpViewer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A PATH of one folder, holding only the programs a test puts there, put
// back when the scope ends; the help viewer looks its programs up there.
class TPathScope {
  public:
    TPathScope() : FSaved(qgetenv("PATH")) { qputenv("PATH", QFile::encodeName(Folder.path())); }
    ~TPathScope() { qputenv("PATH", FSaved); }
    TPathScope(const TPathScope&) = delete;
    TPathScope& operator=(const TPathScope&) = delete;

    // A shell script named program in the folder, executable.
    bool AddProgram(const QString& program, const QByteArray& body) {
        const QString fileName = Folder.filePath(program);
        return WriteFile(fileName, "#!/bin/sh\n" + body + "\n") &&
               QFile::setPermissions(fileName,
                                     QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // A stand-in for xchm that writes the file it was given into "opened"
    // and ends.
    bool AddViewer() {
        return AddProgram(QStringLiteral("xchm"),
                          "printf '%s' \"$1\" > '" + QFile::encodeName(Opened()) + "'");
    }
    QString Opened() const { return Folder.filePath(QStringLiteral("opened")); }

    QTemporaryDir Folder;

  private:
    QByteArray FSaved;
};

QString BuiltHelpFile() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/palvor.chm");
}

// The guide's pages: the HTML name of each Markdown page and its title.
QList<QPair<QString, QString>> GuidePages() {
    QList<QPair<QString, QString>> pages;
    const QDir guide(QStringLiteral(VENDRA_GUIDE_DIR));
    for (const QString& page : guide.entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name)) {
        const QString text = QString::fromUtf8(ReadAll(guide.filePath(page)));
        const QString title =
            QRegularExpression(QStringLiteral("^# (.+)$"), QRegularExpression::MultilineOption)
                .match(text)
                .captured(1)
                .trimmed();
        pages.append({QFileInfo(page).completeBaseName() + QStringLiteral(".html"), title});
    }
    return pages;
}

} // namespace

class THelpTest : public QObject {
    Q_OBJECT
  private slots:
    // The build leaves palvor.chm beside the programs; a reader of the format
    // lists every page of the guide in it and unpacks each page with its
    // title, and the table of contents names every page.
    void builtHelpFileHoldsEveryPageOfTheGuide() {
        const QList<QPair<QString, QString>> pages = GuidePages();
        QVERIFY(pages.size() >= 5);
        QVERIFY2(QFile::exists(BuiltHelpFile()), qPrintable(BuiltHelpFile()));
        if (QStandardPaths::findExecutable(QStringLiteral("enum_chmLib")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("extract_chmLib")).isEmpty())
            QSKIP("libchm-bin's readers are not installed");

        QByteArray listing;
        QVERIFY2(TExternalReaders::Run(QStringLiteral("enum_chmLib"), {BuiltHelpFile()}, listing),
                 listing.constData());
        QTemporaryDir unpacked;
        QByteArray output;
        QVERIFY2(TExternalReaders::Run(QStringLiteral("extract_chmLib"),
                                       {BuiltHelpFile(), unpacked.path()}, output),
                 output.constData());
        const QString contents = QString::fromLatin1(ReadAll(unpacked.filePath("palvor.hhc")));
        for (const auto& [page, title] : pages) {
            QVERIFY2(listing.contains("\t/" + page.toLatin1() + "\n"), qPrintable(page));
            QVERIFY(!title.isEmpty());
            const QString html = QString::fromLatin1(ReadAll(unpacked.filePath(page)));
            QVERIFY2(html.contains(QStringLiteral("<title>%1</title>").arg(title)),
                     qPrintable(page + ": " + html.left(300)));
            QVERIFY2(contents.contains(QStringLiteral("<param name=\"Name\" value=\"%1\">"
                                                      "<param name=\"Local\" value=\"%2\">")
                                           .arg(title, page)),
                     qPrintable(title));
        }
    }

    // Which program shows the help: the desktop's association when there is
    // one, else xchm started directly, else none.
    void viewerFollowsTheDesktopThenXchm_data() {
        QTest::addColumn<QByteArray>("xdgMime"); // the stand-in's body; empty: none installed
        QTest::addColumn<bool>("xchm");
        QTest::addColumn<bool>("desktopOpens");
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("opened");
        const QByteArray associated = "echo xchm.desktop";
        const QByteArray unset = "exit 0";
        QTest::newRow("nothing installed") << QByteArray() << false << true << "none" << false;
        QTest::newRow("xchm, no xdg-mime") << QByteArray() << true << true << "direct" << true;
        QTest::newRow("xchm, no association") << unset << true << true << "direct" << true;
        QTest::newRow("xchm, xdg-mime failing")
            << QByteArray("exit 4") << true << true << "direct" << true;
        QTest::newRow("associated") << associated << true << true << "desktop" << true;
        QTest::newRow("associated, no xchm")
            << QByteArray("echo other.desktop") << false << true << "desktop" << true;
        QTest::newRow("associated, opener fails")
            << associated << true << false << "desktop" << false;
        QTest::newRow("no association, no xchm") << unset << false << true << "none" << false;
    }
    void viewerFollowsTheDesktopThenXchm() {
        QFETCH(QByteArray, xdgMime);
        QFETCH(bool, xchm);
        QFETCH(bool, desktopOpens);
        QFETCH(QString, way);
        QFETCH(bool, opened);
        TPathScope path;
        if (!xdgMime.isEmpty())
            QVERIFY(path.AddProgram(QStringLiteral("xdg-mime"), xdgMime));
        if (xchm)
            QVERIFY(path.AddViewer());
        const QString file = path.Folder.filePath(QStringLiteral("guide file.chm"));
        QStringList desktopCalls;
        const bool result = THelpViewer::Open(file, [&](const QString& fileName) {
            desktopCalls.append(fileName);
            return desktopOpens;
        });
        QCOMPARE(result, opened);
        QCOMPARE(desktopCalls, way == "desktop" ? QStringList{file} : QStringList());
        if (way == "direct")
            QTRY_COMPARE(ReadAll(path.Opened()), QFile::encodeName(file));
        else
            QVERIFY(!QFile::exists(path.Opened()));
    }

    // On a desktop without a viewer the Help command names the viewer's code
    // and the file; with xchm installed it hands xchm the file.
    void helpCommandOpensTheFileWithXchmOrSaysWhy() {
        QTemporaryDir program;
        const QString folder = program.path() + "/";
        QVERIFY(QFile::copy(BuiltHelpFile(), folder + "palvor.chm"));
        TfrmMain w(folder);
        {
            TPathScope path;
            try {
                w.mmHelpClick();
                QFAIL("help reported success without a viewer");
            } catch (const TException& e) {
                QCOMPARE(e.Message(),
                         QStringLiteral("Error code: 31. There was error opening the help file, "
                                        "one of the possible reasons for this using antivirus "
                                        "software on your computer. You need open file manully "
                                        "in the directory ") +
                             folder + "palvor.chm");
            }
        }
        TPathScope path;
        QVERIFY(path.AddViewer());
        w.mmHelpClick();
        QTRY_COMPARE(ReadAll(path.Opened()), QFile::encodeName(folder + "palvor.chm"));
    }
};

VENDRA_REGISTER_TEST(THelpTest)
#include "tst_help.moc"
