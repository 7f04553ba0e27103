#pragma once

#include <QString>
#include <functional>

// Where the catalogue tool's commands write their progress: the window's
// status bar, which redraws at every call. Empty: the progress is not shown.
using TCatalogStatus = std::function<void(const QString& text)>;
