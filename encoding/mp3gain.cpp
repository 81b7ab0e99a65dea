#include "encoding/mp3gain.h"

#include "encoding/profile.h"

#include <QtMath>

QStringList Mp3GainSwitches(const TNormalizeSettings &s) {
    QStringList args;
    if (s.Gain_NormNormal) {
        args << QStringLiteral("-g") << QString::number(s.Gain_NormNormalKonst);
    } else {
        if (s.Gain_NormTrack)
            args << QStringLiteral("-r");
        if (s.Gain_NormAlbum)
            args << QStringLiteral("-a");
        if (!qFuzzyCompare(s.Gain_ManualValue, 89.0))
            args << QStringLiteral("-d") << QString::number(s.Gain_ManualValue - 89.0, 'f', 1);
    }
    if (s.GainTimeDate)
        args << QStringLiteral("-p");
    if (s.GainNoCliping)
        args << QStringLiteral("-k");
    if (s.GainWriteTemp)
        args << QStringLiteral("-t");
    if (s.GainTagNoSave)
        args << QStringLiteral("-s") << QStringLiteral("s");
    if (s.GainTagNoCalc)
        args << QStringLiteral("-s") << QStringLiteral("r");
    args << QStringLiteral("-c") << QStringLiteral("-f");
    return args;
}

namespace {
// A tool that never ends a line must not make the carried text grow without bound.
constexpr qsizetype LongestLine = 4096;
} // namespace

void TMp3GainOutputReader::Read(const QByteArray &bytes, bool finished, bool standardError) {
    QString &carried = standardError ? m_errCarried : m_outCarried;
    TLameRecordJoiner &joiner = standardError ? m_errJoiner : m_outJoiner;
    QStringList lines = joiner.Join(bytes, finished, carried);
    if (carried.size() > LongestLine) {
        lines << carried;
        carried.clear();
    }
    for (const QString &line : std::as_const(lines))
        handleLine(line);
}

void TMp3GainOutputReader::handleLine(const QString &line) {
    const QString upper = line.toUpper();
    if (upper.contains(QLatin1String("NO CHAN")) || upper.contains(QLatin1String("CAN")) ||
        upper.contains(QLatin1String("NOT")) || upper.contains(QLatin1String("WARNING"))) {
        ++m_errors;
        if (upper.contains(QLatin1String("NO CHAN")))
            ++m_noChange;
    }
    const qsizetype percentAt = line.indexOf(QLatin1Char('%'));
    if (percentAt < 0) {
        if (!line.trimmed().isEmpty())
            m_log << line;
        return;
    }
    m_progressSeen = true;
    if (m_percentColumn < 0)
        m_percentColumn = qMax<qsizetype>(0, percentAt - 3);
    QString figure = line.mid(m_percentColumn, 3).trimmed();
    if (figure.startsWith(QLatin1Char('(')))
        figure.remove(0, 1);
    if (!upper.contains(m_constantMode ? QLatin1String("WRITT") : QLatin1String("ANALY")))
        return;
    m_percentText = figure + QLatin1Char('%');
    bool ok = false;
    const int percent = figure.toInt(&ok);
    if (ok && percent >= 0 && percent <= 100)
        m_percent = percent;
}

QStringList TMp3GainOutputReader::TakeLog() {
    return std::exchange(m_log, {});
}

bool TMp3GainOutputReader::TakeProgressSeen() {
    return std::exchange(m_progressSeen, false);
}
