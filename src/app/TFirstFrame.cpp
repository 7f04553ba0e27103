#include "app/TFirstFrame.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

TFirstFrame::TFirstFrame(std::function<void()> action, QObject* parent)
    : QObject(parent), FAction(std::move(action)) {}

void TFirstFrame::Then(QWidget& window, std::function<void()> action) {
    if (QWindow* native = window.windowHandle())
        native->installEventFilter(new TFirstFrame(std::move(action), native));
}

// The widgets paint their first frame while the first expose event is
// handled; the action is queued behind it, so that it runs after the paint.
bool TFirstFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Expose && !FExposed) {
        auto* window = qobject_cast<QWindow*>(watched);
        if (window && window->isExposed()) {
            FExposed = true;
            QTimer::singleShot(0, this, &TFirstFrame::Run);
        }
    }
    return QObject::eventFilter(watched, event);
}

void TFirstFrame::Run() {
    const std::function<void()> action = std::move(FAction);
    deleteLater();
    action();
}
