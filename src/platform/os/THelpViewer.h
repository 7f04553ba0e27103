#pragma once

#include <QString>
#include <functional>

// Finds the program that shows the help file: the application the desktop
// associates with compiled HTML help, else the xchm viewer started directly.
class THelpViewer {
  public:
    enum class TWay { Desktop, Direct, None };
    using DesktopOpener = std::function<bool(const QString& fileName)>;

    // The desktop's application for compiled HTML help, as xdg-mime names
    // it; empty when none is set or xdg-mime is not installed.
    static QString DesktopAssociation();
    // The full path of xchm on the PATH, or empty.
    static QString DirectViewer();
    static TWay Choose(const QString& association, const QString& directViewer);
    // Shows the file; false when no program could be started for it.
    static bool Open(const QString& fileName, const DesktopOpener& desktopOpener);
};
