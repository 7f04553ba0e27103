#pragma once

#include <QObject>
#include <exception>
#include <functional>

// The application-wide hook for exceptions that leave a user command. The
// window system's event dispatch hands every such exception to Handle; the
// main window's logger installs itself as the handler.
class TApplicationHook {
  public:
    using THandler = std::function<void(QObject* sender, std::exception_ptr exc)>;

    static THandler Handler();
    // Installs handler (empty: none) and returns the one it replaces.
    static THandler SetHandler(THandler handler);

    // Passes exc to the handler. Without a handler the message is shown in an
    // error dialog, so that no failure goes unseen.
    static void Handle(QObject* sender, std::exception_ptr exc);
};
