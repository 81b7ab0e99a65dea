#include "core/folderchoice.h"

#include "core/ordnerverwaltung.h"
#include "core/writablefolder.h"

QString acceptChosenFolder(const QString &chosen, bool mustBeWritable, TOrdnerVerwaltung &folders,
                           Prompter &prompter) {
    if (chosen.trimmed().isEmpty())
        return QString();
    const QString folder = withTrailingSlash(chosen);
    if (mustBeWritable && !checkFolderWritable(folder, prompter))
        return QString();
    folders.lastChosenFolder = folder;
    return folder;
}
