#include "TTestRegistry.h"

#include <QApplication>
#include <QDir>
#include <cstdlib>

namespace {
// Each test program, and every program it starts, keeps the engine's lock
// files in a folder of its own. Tests kill programs in the middle of their
// work; a lock left behind by one of them then stays with this run and can
// never hold up another test program running beside it.
class TPrivateEngineLocks {
  public:
    TPrivateEngineLocks() {
        if (!qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
            return;
        QByteArray pattern = QDir::tempPath().toLocal8Bit() + "/vendra-test-locks-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            return;
        FFolder = QString::fromLocal8Bit(pattern);
        ::setenv("FIREBIRD_LOCK", pattern.constData(), 1);
    }
    ~TPrivateEngineLocks() {
        if (!FFolder.isEmpty())
            QDir(FFolder).removeRecursively();
    }

  private:
    QString FFolder;
};
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    const TPrivateEngineLocks locks;
    QApplication app(argc, argv);
    return TTestRegistry::RunAll(argc, argv);
}
