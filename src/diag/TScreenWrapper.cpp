/*
 * Builds the text for Mode, lets OnWrap veto it, and shows accepted text in the message dialog
 * with the configured type and buttons.
 */
#include "diag/TScreenWrapper.h"

TScreenWrapper::TScreenWrapper(QObject* parent) : TWrapper(parent) {}

TScreenWrapper::~TScreenWrapper() = default;

bool TScreenWrapper::Wrap(std::exception_ptr exc) {
    const QString text = TextFor(exc);
    bool accept = true;
    if (OnWrap())
        OnWrap()(this, exc, accept);
    if (accept)
        TDialogs::Current().MessageDlg(text, FDialogType, FButtons);
    return accept;
}
