#include "outside/plugininstaller.h"

#include "outside/consoletool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

namespace {

struct ToolTexts {
    const char *fileName;
    const char *kindText; // what the chosen file should have been
    const char *nameInOutput;
    const char *versionArgument; // nullptr: the tool names its version without arguments
};

const ToolTexts &textsOf(PluginTool tool) {
    static const ToolTexts lame{LameToolName, "kein LAME-Encoder", "lame", nullptr};
    static const ToolTexts mp3Gain{Mp3GainToolName, "kein MP3Gain-Programm", "mp3gain", "-v"};
    static const ToolTexts mp3Val{Mp3ValToolName, "kein MP3Val-Programm", "mp3val", nullptr};
    switch (tool) {
    case PluginTool::Lame:
        return lame;
    case PluginTool::Mp3Gain:
        return mp3Gain;
    case PluginTool::Mp3Val:
        break;
    }
    return mp3Val;
}

LameProbeResult probe(PluginTool tool, const QString &path, int timeoutMs) {
    const ToolTexts &texts = textsOf(tool);
    QStringList arguments;
    if (texts.versionArgument)
        arguments << QString::fromLatin1(texts.versionArgument);
    // The tools name themselves in a few lines; more output is not one of them.
    return probeToolVersion(path, arguments, timeoutMs, 64 * 1024);
}

// A version is a number: "version: unknown" or a bare "VERSION" does not count.
bool namesVersion(const LameProbeResult &result) {
    return result.ok() && !result.versionText.isEmpty() && result.versionText[0].isDigit();
}

QString copyFailedText(PluginTool tool, const QString &folder) {
    return QStringLiteral("Fehler beim kopieren des Plugins %1 in \r%2\rEvtl. kann das Plugin "
                          "nicht kopiert werden, weil Sie keine Adminrechte besitzen!")
        .arg(pluginFileName(tool).toUpper(), folder);
}

} // namespace

QString pluginFileName(PluginTool tool) {
    return QString::fromLatin1(textsOf(tool).fileName);
}

QString pluginMissingText(PluginTool tool) {
    switch (tool) {
    case PluginTool::Lame:
        return QStringLiteral("Encoder Plugin LAME ist nicht installiert.");
    case PluginTool::Mp3Gain:
        return QStringLiteral("\"MP3Gain\" ist nicht installiert.");
    case PluginTool::Mp3Val:
        break;
    }
    return QStringLiteral("\"MP3Val\" ist nicht installiert.");
}

QString aacPluginStatusText() {
    return QStringLiteral("Installiert.");
}

QString TPluginState::statusText() const {
    if (!installed())
        return pluginMissingText(tool);
    QString text = QStringLiteral("Installiert.");
    if (multiThread)
        text += QStringLiteral(" MULTI-Thread.");
    if (!versionText.isEmpty())
        text += QStringLiteral(" Version: ") + versionText;
    return text;
}

QString TPluginState::locationText() const {
    if (!installed())
        return {};
    return (inPluginFolder ? QStringLiteral("Gefunden im Plug-In-Ordner: ")
                           : QStringLiteral("Gefunden im Suchpfad (PATH): ")) +
           QDir::toNativeSeparators(path);
}

PluginInstaller::PluginInstaller(QString pluginFolder, int timeoutMs)
    : m_pluginFolder(std::move(pluginFolder)), m_timeoutMs(timeoutMs) {
    if (!m_pluginFolder.isEmpty() && !m_pluginFolder.endsWith(QLatin1Char('/')))
        m_pluginFolder += QLatin1Char('/');
}

TPluginState PluginInstaller::check(PluginTool tool) const {
    TPluginState state;
    state.tool = tool;
    state.path = locateConsoleTool(m_pluginFolder, pluginFileName(tool));
    if (!state.installed())
        return state;
    state.inPluginFolder =
        !m_pluginFolder.isEmpty() && state.path == m_pluginFolder + pluginFileName(tool);
    if (tool == PluginTool::Lame)
        state.multiThread = isMultiThreadLameBuild(state.path);
    const LameProbeResult version = probe(tool, state.path, m_timeoutMs);
    if (namesVersion(version)) {
        state.versionText = version.versionText;
        // mp3val ends its sentence: "Version 0.1.8."
        while (state.versionText.endsWith(QLatin1Char('.')))
            state.versionText.chop(1);
    }
    return state;
}

QString PluginInstaller::install(PluginTool tool, const QString &source) const {
    const ToolTexts &texts = textsOf(tool);
    const QString shown = QDir::toNativeSeparators(source);
    if (!isExecutableFile(source))
        return QStringLiteral("Die gewählte Datei \"%1\" ist keine ausführbare Programmdatei.")
            .arg(shown);
    const LameProbeResult version = probe(tool, source, m_timeoutMs);
    if (!namesVersion(version))
        return QStringLiteral("Die gewählte Datei \"%1\" ist %2: sie meldet keine Version.")
            .arg(shown, QString::fromLatin1(texts.kindText));
    if (!version.outputHead.contains(QLatin1String(texts.nameInOutput), Qt::CaseInsensitive))
        return QStringLiteral("Die gewählte Datei \"%1\" ist %2: sie meldet sich nicht als "
                              "\"%3\".")
            .arg(shown, QString::fromLatin1(texts.kindText), pluginFileName(tool));

    const QString target = m_pluginFolder + pluginFileName(tool);
    const QString canonicalSource = QFileInfo(source).canonicalFilePath();
    if (QFileInfo::exists(target) && QFileInfo(target).canonicalFilePath() == canonicalSource)
        return {}; // already the installed one

    const QString folderShown = QDir::toNativeSeparators(m_pluginFolder);
    if (m_pluginFolder.isEmpty() || !QDir().mkpath(m_pluginFolder))
        return copyFailedText(tool, folderShown);
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return copyFailedText(tool, folderShown);
    // A copy under a temporary name in the same folder, renamed over the old tool at the
    // end: a job starting the tool meanwhile sees the old file or the new one, whole.
    QTemporaryFile out(m_pluginFolder + QStringLiteral(".") + pluginFileName(tool) +
                       QStringLiteral("-XXXXXX"));
    if (!out.open())
        return copyFailedText(tool, folderShown);
    QByteArray buffer;
    for (;;) {
        buffer = in.read(1 << 16);
        if (buffer.isEmpty())
            break;
        if (out.write(buffer) != buffer.size())
            return copyFailedText(tool, folderShown);
    }
    if (in.error() != QFileDevice::NoError || !out.flush() || out.size() != in.size())
        return copyFailedText(tool, folderShown);
    const QFileDevice::Permissions executable = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::ExeOther;
    if (!out.setPermissions(executable))
        return copyFailedText(tool, folderShown);
    out.close();
    if (std::rename(QFile::encodeName(out.fileName()).constData(),
                    QFile::encodeName(target).constData()) != 0)
        return copyFailedText(tool, folderShown);
    out.setAutoRemove(false);
    return {};
}
