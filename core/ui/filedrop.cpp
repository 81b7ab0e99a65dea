#include "core/ui/filedrop.h"

#include <QMimeData>
#include <QUrl>

QStringList DroppedLocalPaths(const QMimeData *mime) {
    QStringList paths;
    if (!mime || !mime->hasUrls())
        return paths;
    for (const QUrl &url : mime->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    return paths;
}
