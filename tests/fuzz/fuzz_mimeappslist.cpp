// The user's mimeapps.list, read and rewritten by the file associations.
#include "outside/fileassociations.h"

#include <QByteArray>
#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList types{QStringLiteral("audio/mpeg"), QStringLiteral("audio/ogg")};
    const QString id = QStringLiteral("zelvanore.desktop");
    const QByteArray added = editMimeAppsList(text, types, id, types, {});
    editMimeAppsList(added, {}, id, {}, types);
    removedAssociations(text, types.first());
    return 0;
}
