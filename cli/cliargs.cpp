#include "cli/cliargs.h"

#include "cli/cliprompter.h"
#include "core/folderscan.h"

#include <QFileInfo>

#include <cstdio>

QString CliArguments::value(const QString &name) const {
    const QStringList given = values.value(name);
    return given.isEmpty() ? QString() : given.last();
}

bool ParseCliArguments(const QStringList &arguments, const QStringList &switchNames,
                       const QStringList &optionNames, CliArguments &parsed, QString &error) {
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (optionsEnded || !arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            parsed.paths << arg;
        } else if (arg == QLatin1String("--")) {
            optionsEnded = true;
        } else if (switchNames.contains(arg)) {
            parsed.switches.insert(arg);
        } else if (optionNames.contains(arg)) {
            if (++i >= arguments.size()) {
                error = QStringLiteral("Die Option %1 braucht einen Wert.").arg(arg);
                return false;
            }
            parsed.values[arg] << arguments.at(i);
        } else {
            error = QStringLiteral("Unbekannte Option %1.").arg(arg);
            return false;
        }
    }
    return true;
}

bool takeJobsOption(QStringList &args, int &jobs, QString &error) {
    static const QString name = QStringLiteral("--jobs");
    for (qsizetype i = 0; i < args.size() && args.at(i) != QLatin1String("--");) {
        QString value;
        if (args.at(i) == name) {
            if (i + 1 >= args.size()) {
                error = QStringLiteral("Die Option %1 braucht einen Wert.").arg(name);
                return false;
            }
            value = args.at(i + 1);
            args.remove(i, 2);
        } else if (args.at(i).startsWith(name + QLatin1Char('='))) {
            value = args.at(i).mid(name.size() + 1);
            args.removeAt(i);
        } else {
            ++i;
            continue;
        }
        bool ok = false;
        const int number = value.toInt(&ok);
        if (!ok || number < 1 || number > 32) {
            error =
                QStringLiteral("%1 braucht eine Zahl von 1 bis 32, nicht \"%2\".").arg(name, value);
            return false;
        }
        jobs = number;
    }
    return true;
}

QStringList ExpandFolders(const QStringList &paths, const QStringList &kindNames, bool subFolders,
                          bool &failed) {
    QStringList files;
    for (const QString &path : paths) {
        if (!QFileInfo(path).isDir()) {
            files << path;
            continue;
        }
        if (path.contains(QLatin1Char(';'))) {
            printError(QStringLiteral(
                           "Der Ordner \"%1\" kann wegen \";\" im Namen nicht durchsucht werden.")
                           .arg(path));
            failed = true;
            continue;
        }
        FolderScanRequest request;
        request.startFolders = path;
        request.kindNames = kindNames;
        request.subFolders = subFolders;
        files << CollectScanFiles(request, nullptr).found;
    }
    return files;
}

namespace {
QString escapeField(const QString &field) {
    QString out;
    out.reserve(field.size());
    for (const QChar c : field) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}
} // namespace

void printRecord(const QStringList &fields) {
    QStringList escaped;
    escaped.reserve(fields.size());
    for (const QString &field : fields)
        escaped << escapeField(field);
    const QByteArray line = escaped.join(QLatin1Char('\t')).toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
}
