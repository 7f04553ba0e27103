#pragma once

#include <QObject>
#include <functional>

class QWidget;

// Runs an action once, right after a shown window's first frame is painted:
// the place for start-up work the first frame does not need.
class TFirstFrame : public QObject {
    Q_OBJECT
  public:
    // window: shown, so that it has its native window.
    static void Then(QWidget& window, std::function<void()> action);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    TFirstFrame(std::function<void()> action, QObject* parent);
    void Run();

    std::function<void()> FAction;
    bool FExposed = false;
};
