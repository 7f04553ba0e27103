#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <exception>

// The program's own exception: it remembers when it was raised and the
// exception that was being handled at that moment (its Previous), so that a
// failure raised inside a handler carries its cause and messages nest from the
// general to the specific.
class TException : public std::exception {
  public:
    explicit TException(const QString& message);
    ~TException() override;

    // Formats Delphi-style: %s, %d, %x and %% are replaced in order by Args.
    static TException CreateFmt(const QString& format, const QVariantList& args);

    const QString& Message() const { return FMessage; }
    const QDateTime& DateTime() const { return FDateTime; }
    std::exception_ptr Previous() const { return FPrevious; }
    virtual QString ClassName() const { return QStringLiteral("TException"); }
    const char* what() const noexcept override { return FWhat.constData(); }

  private:
    QString FMessage;
    QByteArray FWhat;
    QDateTime FDateTime;
    std::exception_ptr FPrevious;
};

// Declares a subclass that differs from TException only by its class name,
// which the error log records. Its CreateFmt hides TException's, so that a
// formatted message is raised under the subclass's name too.
#define VENDRA_DECLARE_EXCEPTION(Name)                                                             \
    class Name : public TException {                                                               \
      public:                                                                                      \
        using TException::TException;                                                              \
        explicit Name(const TException& e) : TException(e) {}                                      \
        static Name CreateFmt(const QString& format, const QVariantList& args) {                   \
            return Name(TException::CreateFmt(format, args));                                      \
        }                                                                                          \
        QString ClassName() const override { return QStringLiteral(#Name); }                       \
    };
