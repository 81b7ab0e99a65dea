#include "core/toolstable.h"

#include <QFileInfo>

namespace {
const QString captionEnd = QStringLiteral("<|");
const QString pathEnd = QStringLiteral("|>");
// Older files may hold longer modes; only this much of the value is looked at.
constexpr int storedModeLimit = 15;
} // namespace

namespace ToolsTable {

QStringList startModes() {
    return {QStringLiteral("Normal"), QStringLiteral("Maximiert"), QStringLiteral("Minimiert")};
}

TToolRec parse(const QString &value, const TToolRec &previous) {
    if (value.isEmpty())
        return previous;
    TToolRec tool;
    const qsizetype captionLength = value.indexOf(captionEnd);
    if (captionLength < 0) {
        // No markers at all: the whole text is taken as the caption.
        tool.caption = value;
        return tool;
    }
    tool.caption = value.left(captionLength);
    const qsizetype pathStart = captionLength + captionEnd.size();
    // Searched after the caption's marker, so a caption holding "|>" keeps its path.
    const qsizetype pathLength = value.indexOf(pathEnd, pathStart);
    if (pathLength < 0) {
        tool.programPath = value.mid(pathStart);
        return tool;
    }
    tool.programPath = value.mid(pathStart, pathLength - pathStart);
    tool.startMode =
        value.mid(pathLength + pathEnd.size(), storedModeLimit).left(maxStartModeLength);
    return tool;
}

QString format(const TToolRec &tool) {
    return tool.caption + captionEnd + tool.programPath + pathEnd +
           tool.startMode.left(maxStartModeLength);
}

TToolTable fromEditorRows(const QList<TToolRec> &rows) {
    TToolTable table;
    int slot = 0;
    for (const TToolRec &row : rows) {
        if (row.programPath.isEmpty())
            continue;
        if (slot == toolSlotCount)
            break;
        table[slot++] = {row.caption, row.programPath, row.startMode.left(maxStartModeLength)};
    }
    return table;
}

ToolTarget targetOf(const QString &programPath) {
    const QFileInfo info(programPath);
    if (programPath.isEmpty() || !info.exists())
        return ToolTarget::Missing;
    return info.isFile() && info.isExecutable() ? ToolTarget::Program : ToolTarget::Document;
}

QString captionForProgram(const QString &programPath) {
    const QString name = QFileInfo(programPath).fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    QString caption = dot < 0 ? name : name.left(dot);
    if (!caption.isEmpty())
        caption[0] = caption.at(0).toUpper();
    return caption;
}

} // namespace ToolsTable
