/*
 * A modal dialog that owns one TJEPackage: the open button loads a .jep file into it, and the
 * import button writes it into the database. Package callbacks set up in AssignHandlers drive the
 * status line, the progress bar and the summary, and load success or failure switches the import
 * button. Import stays disabled until a load succeeds, and a failed load clears the package, so
 * only a fully loaded package can be imported.
 */
#include "exchange/ui/TfmImporter.h"

#include "exchange/TJEPException.h"
#include "exchange/TJEPackage.h"
#include "exchange/TPackageSummary.h"
#include "platform/os/TDialogs.h"
#include "platform/sql/EValueTooLong.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

// The package is created here, so SetDataBase and the handlers can use it without a null check.
TfmImporter::TfmImporter(QWidget* owner) : QDialog(owner), FJEP(std::make_unique<TJEPackage>()) {
    setObjectName(QStringLiteral("fmImporter"));
    setWindowTitle(QStringLiteral("JEP file loader..."));
    // With CustomizeWindowHint only the title and close button are shown, without minimise or
    // maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(367, 439);

    btnLoadFromFile = new QPushButton(QStringLiteral("Open JEP file..."), this);
    btnLoadFromFile->setObjectName(QStringLiteral("btnLoadFromFile"));
    btnLoadFromFile->setMinimumWidth(169);
    btnImport = new QPushButton(QStringLiteral("Import NtMs"), this);
    btnImport->setObjectName(QStringLiteral("btnImport"));
    btnImport->setMinimumWidth(167);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnLoadFromFile);
    buttons->addStretch();
    buttons->addWidget(btnImport);

    auto* group = new QGroupBox(QStringLiteral("Package informartion:"), this);
    group->setObjectName(QStringLiteral("GroupBox"));
    Information = new QPlainTextEdit(group);
    Information->setObjectName(QStringLiteral("Information"));
    Information->setReadOnly(true);
    Information->setFrameShape(QFrame::NoFrame);
    Information->setBackgroundRole(QPalette::Window);
    Information->viewport()->setBackgroundRole(QPalette::Window);
    FilterDetails = new QPlainTextEdit(group);
    FilterDetails->setObjectName(QStringLiteral("FilterDetails"));
    FilterDetails->setReadOnly(true);
    FilterDetails->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    FilterDetails->setToolTip(QStringLiteral("SQL statements the import runs before and after "
                                             "it writes the tables"));
    FilterDetails->setVisible(false);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(Information, 1);
    groupLayout->addWidget(FilterDetails, 1);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    StatusLine = new QLabel(StatusBar);
    StatusLine->setMinimumWidth(100);
    StatusBar->addWidget(StatusLine, 1);
    Progress = new QProgressBar(StatusBar);
    Progress->setMaximumWidth(120);
    Progress->setVisible(false);
    StatusBar->addPermanentWidget(Progress);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(group, 1);
    layout->addWidget(StatusBar);
    layout->setContentsMargins(6, 6, 6, 0);

    connect(btnLoadFromFile, &QPushButton::clicked, this, &TfmImporter::btnLoadFromFileClick);
    connect(btnImport, &QPushButton::clicked, this, &TfmImporter::btnImportClick);
    AssignHandlers();
    btnImport->setEnabled(false);
}

TfmImporter::~TfmImporter() = default;

TDatabase* TfmImporter::DataBase() const {
    // Returns null when no package exists.
    return FJEP ? FJEP->DataBase() : nullptr;
}

void TfmImporter::SetDataBase(TDatabase* value) {
    FJEP->SetDataBase(value);
}

void TfmImporter::SetStatus(const QString& text) {
    StatusLine->setText(text);
    // The work runs on the GUI thread without returning to the event loop, so the label is painted
    // at once rather than when the loop next runs.
    StatusBar->repaint();
}

void TfmImporter::ShowProgress(qint32 done, qint32 total) {
    // The bar hides once done reaches total; a total of 0 would make range 0..0, which
    // QProgressBar shows as a busy indicator, so the maximum is at least 1.
    Progress->setVisible(done < total);
    Progress->setRange(0, qMax(total, 1));
    Progress->setValue(done);
}

// The status line and the bar take every step of the import, and are
// painted at most ten times a second rather than at every hundred rows,
// which for a large package is thousands of paints, each waiting for the
// display. The window's other pending events, input excepted, are handled
// then too, so that it repaints when uncovered and answers the window
// system while the import runs.
void TfmImporter::PaintImportProgress() {
    constexpr qint64 kPaintInterval = 100; // milliseconds
    // An invalid timer, on the first call, paints at once; with calls at 0, 40 and 120 ms, the one
    // at 40 is skipped.
    if (FProgressPainted.isValid() && FProgressPainted.elapsed() < kPaintInterval)
        return;
    StatusBar->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The timer restarts after the events are handled, so the interval counts from the end of this
    // paint.
    FProgressPainted.start();
}

void TfmImporter::AssignHandlers() {
    FJEP->OnStreamLoad = [this](TJEPackage*, qint32 num, qint32 count) {
        SetStatus(QStringLiteral("Loading from file part %1 of %2").arg(num).arg(count));
        // num counts parts from 0, so the last part, count - 1, gives done == total and hides the
        // bar.
        ShowProgress(num + 1, count);
        // Unlike the import, loading handles user input events here too.
        QApplication::processEvents();
    };
    FJEP->OnStreamLoadSuccess = [this](TJEPackage*) {
        btnImport->setEnabled(true);
        Progress->setVisible(false);
        SetStatus(QStringLiteral("JEP file loaded successful!"));
        RefreshInformation();
    };
    FJEP->OnStreamLoadFail = [this](TJEPackage*) {
        btnImport->setEnabled(false);
        Progress->setVisible(false);
        SetStatus(QStringLiteral("JEP file load failed!"));
        RefreshInformation();
    };
    FJEP->OnImportToDb = [this](TJEPackage*, qint32 num, qint32 count) {
        // Only records 0, 100, 200 and so on update the display.
        if (num % 100 != 0)
            return;
        // setText rather than SetStatus avoids a repaint on every call; PaintImportProgress
        // decides when to paint.
        StatusLine->setText(QStringLiteral("Import records: %1/%2").arg(num).arg(count));
        ShowProgress(num, count);
        PaintImportProgress();
    };
    FJEP->OnImportToDbSuccess = [this](TJEPackage*) {
        Progress->setVisible(false);
        SetStatus(QStringLiteral("Package successful loaded to database!"));
    };
    FJEP->OnImportToDbFailed = [this](TJEPackage*) {
        Progress->setVisible(false);
        SetStatus(QStringLiteral("Package load failed, database state restored!"));
    };
}

void TfmImporter::btnLoadFromFileClick() {
    const QString file = TDialogs::Current().OpenFileName(
        QStringLiteral("Select JEP file..."), QString(), QStringLiteral("JEP Files|*.jep"));
    if (file.isEmpty())
        return;
    try {
        // The package is emptied and import disabled first, so a failed load leaves no earlier
        // package to import.
        FJEP->Clear();
        btnImport->setEnabled(false);
        FJEP->LoadFromFile(file);
        btnImport->setEnabled(true);
        RefreshInformation();
    } catch (...) {
        Progress->setVisible(false);
        // Whatever part of the file was read is dropped, and the failure is raised again with the
        // file name.
        FJEP->Clear();
        throw TJEPException::CreateFmt(QStringLiteral("Loading data from file [%s] are failed!"),
                                       {file});
    }
}

void TfmImporter::btnImportClick() {
    try {
        // Success and failure messages come from the package's callbacks; here only the bar is
        // hidden on failure.
        FJEP->ImportToDataBase();
    } catch (...) {
        Progress->setVisible(false);
        // The import names a value too long for the database in its first
        // message already; that message stays first.
        if (EValueTooLong::InChain(std::current_exception()))
            throw;
        throw TJEPException(QStringLiteral("Import to database failed!"));
    }
}

// Each line ends with a line break, the last one too.
void TfmImporter::RefreshInformation() {
    // Joining and then adding one line break ends every line, the last included.
    Information->setPlainText(TPackageSummary::Lines(*FJEP).join(QLatin1Char('\n')) +
                              QLatin1Char('\n'));
    RefreshFilterDetails();
}

// Each filter under its caption, "Pre-filter 1:" and so on, its statement
// as the package holds it; an empty line between two filters.
void TfmImporter::RefreshFilterDetails() {
    QStringList blocks;
    for (const TPackageSummary::TFilter& filter : TPackageSummary::Filters(*FJEP))
        blocks << filter.Caption + QStringLiteral(":\n") + filter.Statement;
    FilterDetails->setPlainText(blocks.join(QStringLiteral("\n\n")));
    // The box is shown only when the package holds at least one filter.
    FilterDetails->setVisible(!blocks.isEmpty());
}
