/*
 * Static handlers for the journal, correction and chart-record commands, each taking the shared
 * CLI context and its argument list, plus Register.
 */
#pragma once

#include <QStringList>

class TCliContext;

// "journal", "correct", "correct-all" and "chart-record".
class TCliJournalCommands {
  public:
    static void Register();
    static void Journal(TCliContext& context, const QStringList& arguments);
    static void Correct(TCliContext& context, const QStringList& arguments);
    static void CorrectAll(TCliContext& context, const QStringList& arguments);
    static void ChartRecord(TCliContext& context, const QStringList& arguments);
};
