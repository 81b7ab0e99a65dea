#pragma once

#include <QString>

class Prompter;

// True when a file can be created and removed in the folder (tried with a "~tm" file).
bool isFolderWritable(const QString &folder);

// The same, telling the user when the folder cannot be written to.
bool checkFolderWritable(const QString &folder, Prompter &prompter);
