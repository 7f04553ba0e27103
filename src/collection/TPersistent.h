#pragma once

#include <QString>

// Base of objects that copy themselves into one another. Assign(source)
// asks the source to copy itself into this object through AssignTo, so the
// source's class decides what it can be copied into.
class TPersistent {
  public:
    TPersistent() = default;
    TPersistent(const TPersistent&) = delete;
    TPersistent& operator=(const TPersistent&) = delete;
    virtual ~TPersistent();

    virtual QString ClassName() const { return QStringLiteral("TPersistent"); }
    virtual void Assign(const TPersistent& source);

  protected:
    // Copies this object into dest. The base knows no copy and raises
    // "Cannot assign a <source class> to a <dest class>".
    virtual void AssignTo(TPersistent& dest) const;
};
