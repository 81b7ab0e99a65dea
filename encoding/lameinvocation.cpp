#include "encoding/lameinvocation.h"

#include <QProcess>

QString lamePathArgument(const QString &path) {
    // Absolute paths begin with "/"; only a relative one can look like a switch.
    if (path.startsWith(QLatin1Char('-')))
        return QStringLiteral("./") + path;
    return path;
}

QStringList lameFileJobArguments(const QString &lame, const QString &switches, const QString &input,
                                 const QString &output, bool decode) {
    QStringList args{lame};
    args += QProcess::splitCommand(switches);
    if (decode)
        args += QStringLiteral("--decode");
    args += lamePathArgument(input);
    args += lamePathArgument(output);
    return args;
}

QStringList lameStreamJobArguments(const QString &lame, const QString &switches,
                                   const QString &output) {
    QStringList args{lame};
    args += QProcess::splitCommand(switches);
    args += QStringLiteral("-");
    args += lamePathArgument(output);
    return args;
}

QStringList lameStreamDecodeArguments(const QString &lame, const QString &output) {
    return lameStreamJobArguments(lame, QStringLiteral("--decode"), output);
}

QStringList lameProbeArguments(const QString &lame) {
    return {lame};
}
