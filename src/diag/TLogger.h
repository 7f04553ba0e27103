#pragma once

#include "diag/TApplicationHook.h"
#include "diag/TWrapMode.h"
#include "diag/TWrapper.h"
#include "platform/os/TDialogs.h"

#include <QObject>
#include <QPointer>

class TScreenWrapper;

// Receives every exception that leaves a user command: writes it to the
// attached Wrapper (the error log) and shows it through its own screen
// output, then passes it on to OnException.
//
// On creation the logger takes over the application-wide hook; the handler
// installed before becomes its OnException. On destruction that handler is
// installed again, so loggers must be destroyed in reverse order of creation.
class TLogger : public QObject {
    Q_OBJECT
  public:
    explicit TLogger(QObject* parent = nullptr);
    ~TLogger() override;

    bool Active() const { return FActive; }
    void SetActive(bool value) { FActive = value; }
    TMsgDlgButtons Buttons() const { return FButtons; }
    void SetButtons(TMsgDlgButtons value);
    TMsgDlgType DialogType() const { return FDialogType; }
    void SetDialogType(TMsgDlgType value);
    bool Display() const { return FDisplay; }
    void SetDisplay(bool value) { FDisplay = value; }
    // Setting the mode sets it on the screen output and on the Wrapper
    // attached at that moment.
    TWrapMode Mode() const { return FMode; }
    void SetMode(TWrapMode value);
    // An output placed elsewhere, or none; becomes none when that output is
    // destroyed. Attaching it leaves its mode as it is.
    TWrapper* Wrapper() const { return FWrapper.data(); }
    void SetWrapper(TWrapper* value) { FWrapper = value; }
    const TApplicationHook::THandler& OnException() const { return FOnException; }
    void SetOnException(TApplicationHook::THandler value) { FOnException = std::move(value); }

    TScreenWrapper* ScreenWrapper() const { return FScreenWrapper; }

    // The hook handler: file output first, then the dialog (both only when
    // Active), then OnException, whether active or not.
    virtual void LogException(QObject* sender, std::exception_ptr exc);

  private:
    bool FActive = false;
    TMsgDlgButtons FButtons = 0;
    TMsgDlgType FDialogType = TMsgDlgType::mtWarning;
    bool FDisplay = false;
    TWrapMode FMode = wmFullTrace;
    TApplicationHook::THandler FOnException;
    TScreenWrapper* FScreenWrapper;
    QPointer<TWrapper> FWrapper;
    TApplicationHook::THandler FReplacedHook;
};
