#include "cli/dupescommands.h"

#include "cli/cliargs.h"
#include "cli/cliprompter.h"
#include "cli/commands.h"
#include "metadata/duplicatefinder.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QString byOption = QStringLiteral("--by");
const QString typesOption = QStringLiteral("--types");
const QString toleranceOption = QStringLiteral("--size-tolerance");
const QString ignoreExtSwitch = QStringLiteral("--ignore-ext");

// The kinds the window offers; MP4 is searched only when named.
const QStringList defaultTypes{QStringLiteral("WAV"), QStringLiteral("MP3"), QStringLiteral("OGG"),
                               QStringLiteral("WMA"), QStringLiteral("AAC"), QStringLiteral("M4A")};

bool methodFrom(const QString &text, DuplicateMethod &method) {
    static const QHash<QString, DuplicateMethod> methods{
        {QStringLiteral("name"), DuplicateMethod::Name},
        {QStringLiteral("size"), DuplicateMethod::Size},
        {QStringLiteral("tags"), DuplicateMethod::Tags},
        {QStringLiteral("crc"), DuplicateMethod::Crc}};
    const auto it = methods.find(text.toLower());
    if (it == methods.end())
        return false;
    method = *it;
    return true;
}

bool typesFrom(const QString &text, QStringList &types, QString &error) {
    const QStringList known = defaultTypes + QStringList{QStringLiteral("MP4")};
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString type = part.trimmed().toUpper();
        if (!known.contains(type)) {
            error = QStringLiteral("Unbekannter Soundtyp \"%1\" (erlaubt: %2).")
                        .arg(part.trimmed(), known.join(QStringLiteral(", ")));
            return false;
        }
        if (!types.contains(type))
            types << type;
    }
    if (types.isEmpty()) {
        error = QStringLiteral("--types nennt keinen Soundtyp.");
        return false;
    }
    return true;
}
} // namespace

int RunDupes(const QStringList &arguments) {
    CliArguments args;
    QString error;
    if (!ParseCliArguments(arguments, {ignoreExtSwitch}, {byOption, typesOption, toleranceOption},
                           args, error))
        return usageError(error);
    DuplicateOptions options;
    if (!methodFrom(args.value(byOption), options.method))
        return usageError(QStringLiteral("dupes braucht --by name, size, tags oder crc."));
    if (args.paths.isEmpty())
        return usageError(QStringLiteral("dupes braucht mindestens einen Pfad."));
    options.ignoreExtensions = args.has(ignoreExtSwitch);
    if (args.values.contains(toleranceOption)) {
        bool ok = false;
        options.sizeTolerance = args.value(toleranceOption).toLongLong(&ok);
        if (!ok || options.sizeTolerance < 0 || options.sizeTolerance > 100000)
            return usageError(
                QStringLiteral("--size-tolerance braucht eine Zahl von 0 bis 100000 (Byte)."));
        if (options.method == DuplicateMethod::Name) {
            if (options.ignoreExtensions)
                return usageError(QStringLiteral(
                    "--ignore-ext und --size-tolerance schließen sich bei --by name aus."));
            options.sizeCheck = true;
        } else if (options.method != DuplicateMethod::Size) {
            return usageError(QStringLiteral("--size-tolerance gilt nur für --by name und size."));
        }
    }
    QStringList types;
    if (options.method == DuplicateMethod::Tags)
        types << QStringLiteral("MP3"); // tags are compared for MP3 files only
    else if (!args.values.contains(typesOption))
        types = defaultTypes;
    else if (!typesFrom(args.value(typesOption), types, error))
        return usageError(error);

    bool failed = false;
    QStringList roots;
    for (const QString &path : args.paths) {
        const QFileInfo info(path);
        if (!info.exists()) {
            printError(QStringLiteral("\"%1\" gibt es nicht.").arg(path));
            failed = true;
            continue;
        }
        roots << QDir::cleanPath(info.absoluteFilePath());
    }
    const QStringList files = ExpandFolders(roots, types, true, failed);
    const QList<DuplicateGroup> groups = DuplicateFinder(files, options).run();
    for (int g = 0; g < groups.size(); ++g) {
        const QString number = QString::number(g + 1);
        printRecord({number, groups[g].head.path, QString()});
        for (const DuplicateEntry &entry : groups[g].duplicates)
            printRecord({number, entry.path, entry.reasons.join(QStringLiteral(", "))});
    }
    return failed ? ExitFailed : ExitOk;
}
