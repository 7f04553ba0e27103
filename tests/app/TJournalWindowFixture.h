#pragma once

#include "TJournalFixture.h"
#include "TTestDatabase.h"

#include "TMainWindowParts.h"
#include "app/TfrmMain.h"
#include "collection/ui/TfmSelectCollection.h"
#include "db/ui/TConnectionCommands.h"
#include "journal/TJournal.h"
#include "journal/TJournalState.h"
#include "platform/memtable/TMemTable.h"
#include "platform/sql/TDatabase.h"
#include "platform/sql/TQuery.h"
#include "platform/sql/TTransaction.h"

#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QFile>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>

// A program folder whose database.ini names a database copy of its own.
// Journal holds the seeding helper for the catalogue, the notices and the
// collections (admiralty "GB"); Connected() lets go of the seeding
// connection and gives a window connected to the file.
class TJournalWindowFixture {
  public:
    TJournalWindowFixture() : Journal(Database.Database()) {
        QFile ini(Folder() + QStringLiteral("database.ini"));
        ini.open(QIODevice::WriteOnly | QIODevice::Truncate);
        ini.write(QStringLiteral("[DATABASE]\nDBName=%1\n").arg(Database.FileName()).toUtf8());
    }

    QString Folder() const { return Dir.path() + QLatin1Char('/'); }

    // Writes what is still pending and closes the seeding connection.
    void Seed() {
        Journal.Import();
        Database.Database().Close();
    }

    std::unique_ptr<TfrmMain> Connected() {
        Seed();
        auto window = std::make_unique<TfrmMain>(Folder());
        Commands<TConnectionCommands>(*window).ConnectionState(Action(*window, "mmConnect"));
        return window;
    }

    QTemporaryDir Dir;
    TTestDatabase Database;
    TJournalFixture Journal;
};

// One value read through a connection, in its read transaction.
inline QVariant Scalar(TDatabase& db, const QString& sql) {
    TQuery query(db, db.ReadTransaction(), sql);
    return query.ExecScalar();
}

// The journal rows as "chart|NtM year|corrected to|state", in grid order.
inline QStringList JournalRows(TfrmMain& w) {
    QStringList rows;
    const TMemTable& table = w.Journal().Table();
    if (!table.Active())
        return rows;
    for (int r = 0; r < table.RecordCount(); ++r) {
        QStringList cells;
        for (const char* field : {"CHART_ID", "ISSUE_YEAR", "CORRECTED_TO"})
            cells << table.RecordValue(r, table.FieldIndex(QString::fromLatin1(field))).toString();
        cells << TJournalStates::NameOf(w.Journal().StateOf(r));
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// Answers the modal dialogs that the code under test runs, one step per
// dialog in the order they appear. A dialog left open by its step, or one
// with no step left, is rejected so that the test cannot hang; both are
// recorded in Unexpected. Seen holds the title of every modal dialog met.
class TModalScript {
  public:
    using Step = std::function<void(QDialog* dialog)>;

    explicit TModalScript(QList<Step> steps = {}) : FSteps(std::move(steps)) {
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
        FTimer.start();
    }

    QStringList Seen;
    QStringList Unexpected;
    int Left() const { return int(FSteps.size()); }

  private:
    void Poll() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        QPointer<QDialog> guard(dialog);
        Seen << dialog->windowTitle();
        if (FSteps.isEmpty()) {
            Unexpected << QStringLiteral("no step for ") + dialog->windowTitle();
            dialog->reject();
            return;
        }
        FSteps.takeFirst()(dialog);
        if (guard && guard->isVisible()) {
            Unexpected << QStringLiteral("left open: ") + guard->windowTitle();
            guard->reject();
        }
    }

    QList<Step> FSteps;
    QTimer FTimer;
};

// Opens the collection of the chooser's row through the Collection menu.
inline void OpenCollection(TfrmMain& w, int row = 0) {
    TModalScript script({[row](QDialog* dialog) {
        auto* chooser = qobject_cast<TfmSelectCollection*>(dialog);
        if (!chooser)
            return;
        chooser->Selection->setCurrentRow(row);
        chooser->OKBtn->click();
    }});
    Action(w, "mmOpenCollection")->trigger();
}
