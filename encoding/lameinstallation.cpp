#include "encoding/lameinstallation.h"

TLameInstallation TLameInstallation::find(const QString &pluginFolder) {
    TLameInstallation lame;
    lame.path = locateLame(pluginFolder);
    if (!lame.installed())
        return lame;
    lame.multiThread = isMultiThreadLameBuild(lame.path);
    lame.probe = probeLameVersion(lame.path);
    return lame;
}

QString lameMissingText() {
    return QStringLiteral(
        "Encoder Plugin LAME nicht gefunden! Encoding wird deaktiviert!\r\rWählen Sie in "
        "[Optionen\\Zelvanore\\Plugins] Plugin installieren\roder installieren Sie das "
        "Debian-Paket \"lame\" (sudo apt install lame).");
}
