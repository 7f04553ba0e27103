// bench_bare_window: the reference of bench_startup. A bare Qt program that
// shows an empty main window of the program's size, prints "mapped cpu
// <processor seconds used so far>" once its first frame is painted and ends,
// as vendra does with VENDRA_STARTUP_TIME set.
#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <sys/resource.h>

namespace {

class TFirstExpose : public QObject {
  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = qobject_cast<QWindow*>(watched);
        if (event->type() == QEvent::Expose && window && window->isExposed() && !FSeen) {
            FSeen = true;
            QTimer::singleShot(0, this, [] {
                rusage usage{};
                getrusage(RUSAGE_SELF, &usage);
                std::printf("mapped cpu %.3f\n",
                            double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                                double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6);
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    bool FSeen = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(931, 580);
    window.show();
    TFirstExpose probe;
    window.windowHandle()->installEventFilter(&probe);
    return app.exec();
}
