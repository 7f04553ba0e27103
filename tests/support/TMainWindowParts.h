#pragma once

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QObject>
#include <QToolBar>
#include <QtGlobal>

// The main window keeps its menus, toolbar, status bar and command classes
// to itself; tests reach them by their object names and types, as a user
// reaches them by their captions. A missing part stops the test program with
// its name, since every later step would fail on it.
template <typename T> T* FindPart(const QObject& window, const QString& name = QString()) {
    T* part = window.findChild<T*>(name);
    if (!part)
        qFatal("the main window has no %s named \"%s\"", T::staticMetaObject.className(),
               qPrintable(name));
    return part;
}

inline QAction* Action(const QObject& window, const char* name) {
    return FindPart<QAction>(window, QString::fromLatin1(name));
}

inline QMenu* Menu(const QObject& window, const char* name) {
    return FindPart<QMenu>(window, QString::fromLatin1(name));
}

inline QLabel* StatusPanel(const QObject& window, int index) {
    return FindPart<QLabel>(window, QStringLiteral("StatusPanel%1").arg(index));
}

inline QToolBar* MainToolBar(const QObject& window) {
    return FindPart<QToolBar>(window, QStringLiteral("ToolBar"));
}

// The command class of one subsystem, for instance Commands<TJournalCommands>(w).
template <typename T> T& Commands(const QObject& window) {
    return *FindPart<T>(window);
}

// An action's caption as the user reads it: the mnemonic's "&" left out and
// "&&" read as one "&".
inline QString Caption(const QAction* action) {
    const QString text = action->text();
    QString caption;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        caption += text.at(i);
    }
    return caption;
}

// The letter after a single "&" of an action's text, in lower case; a null
// character without one.
inline QChar Mnemonic(const QAction* action) {
    const QString text = action->text();
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            continue;
        if (text.at(i + 1) != QLatin1Char('&'))
            return text.at(i + 1).toLower();
        ++i;
    }
    return QChar();
}
