/*
 * Every event goes through QApplication::notify; an exception it throws goes, with its receiver,
 * to TApplicationHook, and the event counts as not handled.
 */
#include "app/TVendraApplication.h"

#include "diag/TApplicationHook.h"

TVendraApplication::TVendraApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TVendraApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        TApplicationHook::Handle(receiver, std::current_exception());
        return false;
    }
}
