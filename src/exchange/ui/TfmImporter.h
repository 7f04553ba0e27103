#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class TDatabase;
class TJEPackage;

// The package loader: opens a .jep file, shows what it holds and imports it
// into the database.
class TfmImporter : public QDialog {
    Q_OBJECT
  public:
    explicit TfmImporter(QWidget* owner);
    ~TfmImporter() override;

    TDatabase* DataBase() const;
    void SetDataBase(TDatabase* value);
    TJEPackage& Package() { return *FJEP; }

    QPushButton* btnLoadFromFile = nullptr;
    QPushButton* btnImport = nullptr;
    QPlainTextEdit* Information = nullptr;
    // Every filter's SQL, which the import runs as it stands; hidden when the
    // package has none.
    QPlainTextEdit* FilterDetails = nullptr;
    QStatusBar* StatusBar = nullptr;
    QLabel* StatusLine = nullptr;
    QProgressBar* Progress = nullptr;

  public slots:
    void btnLoadFromFileClick();
    void btnImportClick();
    void RefreshInformation();

  private:
    void RefreshFilterDetails();
    void SetStatus(const QString& text);
    void ShowProgress(qint32 done, qint32 total);
    void PaintImportProgress();
    void AssignHandlers();

    std::unique_ptr<TJEPackage> FJEP;
    // Since the import's progress was last painted.
    QElapsedTimer FProgressPainted;
};
