#pragma once

#include "diag/TWrapper.h"
#include "platform/os/TDialogs.h"

// Shows an exception to the user in the standard message dialog, through the
// dialog seam. How the dialog is placed and that it has no help button are
// the window system's side of the seam.
class TScreenWrapper : public TWrapper {
    Q_OBJECT
  public:
    explicit TScreenWrapper(QObject* parent = nullptr);
    ~TScreenWrapper() override;

    TMsgDlgButtons Buttons() const { return FButtons; }
    void SetButtons(TMsgDlgButtons value) { FButtons = value; }
    TMsgDlgType DialogType() const { return FDialogType; }
    void SetDialogType(TMsgDlgType value) { FDialogType = value; }

    // Builds the text for Mode, asks OnWrap, and shows the dialog unless the
    // handler declined. Returns whether it was shown.
    bool Wrap(std::exception_ptr exc) override;

  private:
    TMsgDlgButtons FButtons = 0;
    TMsgDlgType FDialogType = TMsgDlgType::mtWarning;
};
