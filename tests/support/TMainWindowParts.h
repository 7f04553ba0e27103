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
