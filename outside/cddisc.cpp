#include "outside/cddisc.h"

#include "outside/cddevicedisc.h"
#include "outside/cdimagedisc.h"

std::unique_ptr<CdDisc> CdDisc::open(const QString &source, int *error, QString *message) {
    if (source.endsWith(QLatin1String(".cue"), Qt::CaseInsensitive))
        return CdImageDisc::open(source, error, message);
    auto disc = CdDeviceDisc::open(source, error);
    if (!disc && message)
        *message =
            QString::fromUtf8("Das CD-ROM Laufwerk \"%1\" kann nicht geöffnet werden.").arg(source);
    return disc;
}
