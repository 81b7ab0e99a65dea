#pragma once

#include <QString>

// The five ways the file list changes the letter case of a file name.
enum class NameCase {
    OneCharBig,    // "Erstes Zeichen groß"
    OneCarWordBig, // "Erstes Zeichen von jedem Wort groß"
    AllSmall,      // "Alle Zeichen klein"
    AllBig,        // "Alle Zeichen groß"
    ExtSmall,      // "Nur Erweiterung klein"
};

// The name (without folder) in the chosen case; case mapping follows the process locale.
QString ChangeNameCase(const QString &fileName, NameCase mode);
