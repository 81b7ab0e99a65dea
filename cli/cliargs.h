#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// One command's arguments: switches, options with their values (in the order given) and
// the paths. "--" ends the options, so a path may start with "-".
struct CliArguments {
    QStringList paths;
    QSet<QString> switches;
    QHash<QString, QStringList> values;

    bool has(const QString &name) const { return switches.contains(name); }
    // The last value given for an option; empty when it was not given.
    QString value(const QString &name) const;
};

// Splits `arguments` by the switch and option names the command knows. False with
// `error` (German) for an unknown option or an option without its value.
bool ParseCliArguments(const QStringList &arguments, const QStringList &switchNames,
                       const QStringList &optionNames, CliArguments &parsed, QString &error);

// Takes "--jobs N" (or "--jobs=N") out of `args` before a "--": how many encoders a batch
// job runs at once, 1..32. `jobs` keeps its value when the option is not given (the last
// one counts when given twice). False with `error` (German) when N is missing or out of
// range.
bool takeJobsOption(QStringList &args, int &jobs, QString &error);

// The paths as given, each folder replaced by the files the folder search finds in it
// (kinds by their scan names, sub-folders with `subFolders`). The search takes its start
// folders as one text split at ";", so a folder with ";" in its name is reported and left
// out (`failed` set) instead of searching other folders.
QStringList ExpandFolders(const QStringList &paths, const QStringList &kindNames, bool subFolders,
                          bool &failed);

// One line of tab-separated fields on standard output. Tabs, line breaks and backslashes
// inside a field are written as "\t", "\n", "\r" and "\\", so every record stays one line.
void printRecord(const QStringList &fields);
