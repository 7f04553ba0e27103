#pragma once

#include <QString>
#include <QStringList>

// Reads a command's arguments: named options (--name VALUE, repeatable),
// flags (--name) and the remaining positional arguments. Wrong usage raises
// TCliUsageError.
class TCliArguments {
  public:
    TCliArguments(const QStringList& arguments, const QStringList& valueOptions,
                  const QStringList& flags = {});

    QStringList Positional() const { return FPositional; }
    QString Positional(int index, const QString& what) const;
    void ExpectPositional(int count, const QString& command) const;
    QStringList Values(const QString& option) const;
    QString Value(const QString& option) const; // required, once
    bool Flag(const QString& flag) const { return FFlags.contains(flag); }

    // WEEK/YEAR, for instance 5/2016.
    static void ParseWeek(const QString& text, int& week, int& year);

  private:
    QStringList FPositional;
    QList<QPair<QString, QString>> FValues;
    QStringList FFlags;
};
