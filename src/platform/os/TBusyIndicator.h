#pragma once

#include <QString>

// A notice that long work is under way (the journal grid draws it over its
// rows). Work reports its progress so that the window can repaint.
class TBusyIndicator {
  public:
    virtual ~TBusyIndicator() = default;
    virtual void Show(const QString& caption) = 0;
    virtual void Progress(qint64 done, qint64 total) = 0;
    virtual void Hide() = 0;
};

// Shows a notice for the life of a scope, and removes it in every case.
class TBusyScope {
  public:
    TBusyScope(TBusyIndicator* indicator, const QString& caption)
        : FIndicator(indicator), FCaption(caption) {
        if (FIndicator)
            FIndicator->Show(caption);
    }
    ~TBusyScope() {
        if (FIndicator)
            FIndicator->Hide();
    }
    void Progress(qint64 done, qint64 total) {
        if (FIndicator)
            FIndicator->Progress(done, total);
    }
    // Shows the notice anew, e.g. where a dialog covered it, before work
    // that keeps the window from painting.
    void ShowAgain() {
        if (FIndicator)
            FIndicator->Show(FCaption);
    }
    TBusyScope(const TBusyScope&) = delete;
    TBusyScope& operator=(const TBusyScope&) = delete;

  private:
    TBusyIndicator* FIndicator;
    QString FCaption;
};
