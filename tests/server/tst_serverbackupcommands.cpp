#include "TJournalFixture.h"
#include "TScriptedDialogs.h"
#include "TServerCase.h"
#include "TTestRegistry.h"

#include "db/TDatabaseBackup.h"
#include "db/ui/TConnectionCommands.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The window's backup commands on a database of the test server, with the
// menus they enable and disable.
struct TCommandsOnServer {
    explicit TCommandsOnServer(TServerCase& server)
        : Database(server.Connect(false)),
          Commands(
              {*Database, nullptr, ProgramFolder.path() + QLatin1Char('/'), [](bool) {}, [] {}},
              nullptr) {
        Commands.FillFileMenu(FileMenu);
        Commands.FillBackupsMenu(BackupsMenu);
    }
    QStringList ProgramFolderFiles() const {
        return QDir(ProgramFolder.path()).entryList(QDir::Files);
    }

    QTemporaryDir ProgramFolder;
    std::unique_ptr<TDatabase> Database;
    QMenu FileMenu;
    QMenu BackupsMenu;
    TConnectionCommands Commands;
};

} // namespace

// The backup commands of the window ask for files of the server, which this
// machine's file dialogs can not browse, and say that the server's service
// made the backup or the restore.
class TServerBackupCommandsTest : public QObject {
    Q_OBJECT

  private slots:
    void backupAndRestoreAskForServerFiles() {
        TServerCase server;
        SKIP_WITHOUT_SERVER(server);
        TJournalFixture(*server.Connect()).Import();
        TCommandsOnServer window(server);
        TScriptedDialogs dialogs;
        const QString folder = server.Server().DataFolder() + QLatin1Char('/');
        QFile::remove(folder + QStringLiteral("window.fbk"));

        // A bare name is a file of the database's folder on the server.
        dialogs.Texts.enqueue(QStringLiteral("window"));
        window.Commands.mmBackupDBClick();
        QCOMPARE(dialogs.ProposedTexts, QStringList{folder + TDatabaseBackup::DefaultBackupName()});
        QVERIFY(dialogs.TextLabels.first().contains(QStringLiteral("127.0.0.1")));
        QVERIFY(dialogs.ProposedFileNames.isEmpty());
        QVERIFY(QFileInfo(folder + QStringLiteral("window.fbk")).size() > 0);
        QCOMPARE(dialogs.Messages.size(), 1);
        QCOMPARE(dialogs.Messages.last().Type, TMsgDlgType::mtInformation);
        QCOMPARE(dialogs.Messages.last().Text,
                 QStringLiteral("The server's backup service wrote the backup to %1 on %2.")
                     .arg(folder + QStringLiteral("window.fbk"), QStringLiteral("127.0.0.1")));
        QVERIFY(!window.Database->Connected());
        // The daily copy went to the server too: only its stamp is here.
        QCOMPARE(window.ProgramFolderFiles(), QStringList{QStringLiteral("default.backup.server")});

        TJournalFixture(*server.Connect())
            .Execute(QStringLiteral("UPDATE ADMIRALTIES SET CAPTION = 'changed' WHERE ID = 'GB'"));
        dialogs.Texts.enqueue(folder + QStringLiteral("window.fbk"));
        window.Commands.mmRestoreClick();
        QCOMPARE(dialogs.ProposedTexts.last(), folder);
        QCOMPARE(server.AdmiraltyCaption(), QStringLiteral("Admiralty GB"));
        QCOMPARE(dialogs.Messages.last().Text,
                 QStringLiteral("The server's restore service restored the database from %1 on "
                                "%2. The database it replaced is kept there as %3.")
                     .arg(folder + QStringLiteral("window.fbk"), QStringLiteral("127.0.0.1"),
                          folder + QStringLiteral("database.tmp.fbk")));
    }

    // Cancelling either question, or leaving only the proposed folder, does
    // nothing and says nothing.
    void cancelledQuestionsDoNothing() {
        TServerCase server;
        SKIP_WITHOUT_SERVER(server);
        TJournalFixture(*server.Connect()).Import();
        TCommandsOnServer window(server);
        TScriptedDialogs dialogs;
        window.Commands.mmBackupDBClick();
        dialogs.Texts.enqueue(server.Server().DataFolder() + QLatin1Char('/'));
        window.Commands.mmRestoreClick();
        QCOMPARE(dialogs.ProposedTexts.size(), 2);
        QVERIFY(dialogs.Messages.isEmpty());
        QVERIFY(window.ProgramFolderFiles().isEmpty());
        QCOMPARE(server.AdmiraltyCaption(), QStringLiteral("Admiralty GB"));
    }
};
VENDRA_REGISTER_TEST(TServerBackupCommandsTest)
#include "tst_serverbackupcommands.moc"
