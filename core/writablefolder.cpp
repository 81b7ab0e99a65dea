#include "core/writablefolder.h"

#include "core/ordnerverwaltung.h"
#include "core/prompter.h"

#include <QTemporaryFile>

bool isFolderWritable(const QString &folder) {
    if (folder.isEmpty())
        return false;
    QTemporaryFile probe(withTrailingSlash(folder) + QStringLiteral("~tmXXXXXX"));
    if (!probe.open())
        return false;
    probe.close();
    return probe.remove();
}

bool checkFolderWritable(const QString &folder, Prompter &prompter) {
    if (isFolderWritable(folder))
        return true;
    prompter.showError(QStringLiteral("Der Ordner \"%1\" ist schreibgeschützt bzw. Sie haben nicht "
                                      "genug User-Rechte um in diesen Ordner zu schreiben!")
                           .arg(folder));
    return false;
}
