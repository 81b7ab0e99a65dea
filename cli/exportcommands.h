#pragma once

#include <QStringList>

// "zelvanore-cli export --format csv|html|rtf --out FILE PATH...": the tags of the MP3 files
// given (or found in the folders given) in one document, as the ID3-Tag window exports
// them, with the file-list values measured as the file list measures them. Exit status as
// for the other commands: 0 every file exported, 1 some file missing, unreadable or no MP3
// file, or the document not written, 2 a usage error.
int RunExport(const QStringList &arguments);
