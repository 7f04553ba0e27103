#pragma once

#include "platform/memtable/TMemFieldDef.h"
#include "platform/memtable/TMemRecord.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>

// A filter expression of the in-memory table, parsed once into a tree that is
// evaluated on every record.
//
// Grammar (keywords in any letter case):
//   expression := term { "or" term }
//   term       := factor { "and" factor }
//   factor     := "not" factor | "(" expression ")" | condition
//   condition  := operand [ op operand | ["not"] "in" "(" operand { "," operand } ")"
//                          | "containing" operand | "is" ["not"] "null" ]
//   op         := "=" | "<>" | "!=" | "<" | ">" | "<=" | ">="
//   operand    := field | 'quoted text' ('' inside is one quote) | number
//                 | "true" | "false" | "null"
//   field      := a name of letters, digits, "_" and "$", or [any name]
// A lone operand is a condition that holds when it is a true boolean or a
// non-zero number.
//
// Comparisons: numbers (integers, floats, booleans as 0 and 1) compare by
// value; dates and times by their moment (a quoted text compared with a date
// field is read as a date, "yyyy-MM-dd" or "dd.MM.yyyy"); texts compare
// exactly, letter case included; a text compared with a number is read as a
// number, and the comparison is false when it is none. A comparison or an
// "in" with a null value on either side is false; "not" turns that false
// into true; "is null" and "is not null" test for null. "containing" holds
// when the left text holds the right one anywhere, without regard to letter
// case; whole numbers count as their decimal text, other values never hold.
class TMemFilter {
  public:
    // Parses the expression; a malformed one raises EError ("EDatabaseError")
    // naming the expression and the position of the fault. A blank
    // expression accepts every record.
    explicit TMemFilter(const QString& expression);
    ~TMemFilter();
    TMemFilter(const TMemFilter&) = delete;
    TMemFilter& operator=(const TMemFilter&) = delete;

    QString Expression() const { return FExpression; }
    bool IsEmpty() const;

    // Resolves field names (without regard to case) against the definitions
    // and prepares the literals for the fields they meet; an unknown field
    // raises EError ("EDatabaseError"). Needed before Matches.
    void Bind(const QVector<TMemFieldDef>& defs);
    bool Matches(const TMemRecord& record) const;

    struct TNode;

  private:
    QString FExpression;
    std::unique_ptr<TNode> FRoot;
};
