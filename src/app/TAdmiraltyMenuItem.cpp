/*
 * A checkable menu action that keeps the admiralty it selects, cut to that text's first 20
 * characters.
 */
#include "app/TAdmiraltyMenuItem.h"

TAdmiraltyMenuItem::TAdmiraltyMenuItem(const QString& admiralty, const QString& caption,
                                       QObject* parent)
    : QAction(caption, parent), FAdmiralty(admiralty.left(20)) {
    setCheckable(true);
}
