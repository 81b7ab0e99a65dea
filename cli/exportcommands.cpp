#include "cli/exportcommands.h"

#include "cli/cliargs.h"
#include "cli/cliprompter.h"
#include "cli/commands.h"
#include "core/folderscan.h"
#include "filelist/tagexporttexts.h"
#include "metadata/soundfile.h"
#include "metadata/tagexport.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QString formatOption = QStringLiteral("--format");
const QString fieldsOption = QStringLiteral("--fields");
const QString outOption = QStringLiteral("--out");
const QString fontOption = QStringLiteral("--font");
const QString fullPathSwitch = QStringLiteral("--full-path");
const QString skipSwitch = QStringLiteral("--skip-untagged");
const QString lineSwitch = QStringLiteral("--rtf-line");
const QString recursiveSwitch = QStringLiteral("-r");

// The order the --fields list names; false with `error` for an unknown or repeated name.
bool parseFields(const QString &text, TTagExportOrder &order, QString &error) {
    QList<int> fields;
    for (const QString &name : text.split(QLatin1Char(','))) {
        const int field = TagExportFieldByName(name);
        if (field < 0) {
            error = QStringLiteral("Unbekanntes Feld \"%1\" in --fields.").arg(name.trimmed());
            return false;
        }
        if (fields.contains(field)) {
            error = QStringLiteral("Feld \"%1\" steht zweimal in --fields.")
                        .arg(TagExportFieldName(field));
            return false;
        }
        fields << field;
    }
    order = TagExportOrderOf(fields);
    return true;
}
} // namespace

int RunExport(const QStringList &arguments) {
    CliArguments args;
    QString error;
    if (!ParseCliArguments(arguments, {fullPathSwitch, skipSwitch, lineSwitch, recursiveSwitch},
                           {formatOption, fieldsOption, outOption, fontOption}, args, error))
        return usageError(error);
    const QString formatName = args.value(formatOption).toLower();
    TTagExportFormat format = TTagExportFormat::Csv;
    if (formatName == QLatin1String("rtf"))
        format = TTagExportFormat::Rtf;
    else if (formatName == QLatin1String("html"))
        format = TTagExportFormat::Html;
    else if (formatName != QLatin1String("csv"))
        return usageError(QStringLiteral("export braucht --format csv, html oder rtf."));
    const QString out = args.value(outOption);
    if (out.isEmpty())
        return usageError(QStringLiteral("export braucht --out DATEI."));
    if (args.paths.isEmpty())
        return usageError(QStringLiteral("export braucht mindestens einen Pfad."));

    TTagExportSettings settings;
    if (args.values.contains(fieldsOption) &&
        !parseFields(args.value(fieldsOption), settings.order, error))
        return usageError(error);
    if (args.values.contains(fontOption))
        settings.fontName = args.value(fontOption);
    settings.fileNameWithFolder = args.has(fullPathSwitch);
    settings.skipFilesWithoutTag = args.has(skipSwitch);
    settings.rtfSeparatorLine = args.has(lineSwitch);

    CliPrompter prompter;
    bool failed = false;
    const QStringList inputs =
        ExpandFolders(args.paths, SoundKindScanNames({Mp3File}), args.has(recursiveSwitch), failed);
    int result = failed ? ExitFailed : ExitOk;
    QStringList paths;
    QList<TTagExportListTexts> texts;
    for (const QString &input : inputs) {
        const QString full = QDir::cleanPath(QFileInfo(input).absoluteFilePath());
        if (!QFileInfo(full).isFile()) {
            printError(QStringLiteral("Datei \"%1\" nicht gefunden.").arg(full));
            result = ExitFailed;
            continue;
        }
        // The ID3-Tag window lists only MP3 files.
        if (SoundFileKind(full) != Mp3File) {
            printError(
                QStringLiteral("\"%1\" ist keine MP3-Datei. Datei wird übersprungen.").arg(full));
            result = ExitFailed;
            continue;
        }
        // The values as the file list shows them after adding the file.
        TFileListRow row;
        FileListMeasure(full, prompter, row);
        paths << full;
        texts << TagExportListTexts(row);
    }
    if (paths.isEmpty()) {
        printError(QStringLiteral("Keine MP3-Datei zum Exportieren."));
        return ExitFailed;
    }

    const QList<TTagExportRow> rows = ReadTagExportRows(paths, texts, prompter);
    for (const TTagExportRow &row : rows)
        if (row.tag.TagKind == 255)
            result = ExitFailed;
    int exported = 0;
    const QByteArray document =
        TagExportDocument(format, rows, settings, QDateTime::currentDateTime(), &exported);
    const QString target = QDir::cleanPath(QFileInfo(out).absoluteFilePath());
    if (!SaveTagExport(target, document, error)) {
        printError(error);
        return ExitFailed;
    }
    printNote(TagExportDoneText(exported, target).replace(QLatin1Char('\r'), QLatin1Char(' ')));
    printRecord({target});
    return result;
}
