#include "encoding/lameoutput.h"

#include "encoding/prozessvar.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// lame's decoder backs up over its frame counter with BS and, on a terminal, draws the
// histogram with ANSI cursor codes; neither belongs in a label or the log.
QString cleanRecord(QString record) {
    static const QRegularExpression ansi(QStringLiteral("\x1b\\[[0-9;]*[A-Za-z]"));
    record.remove(ansi);
    record.remove(QLatin1Char('\b'));
    return record;
}

enum class Attention { None, Warning, Failure };

// lame warns about things it encodes anyway (a developer switch it ignores, clipping, a
// ReplayGain out of range): the output is made. An error or its usage text means it gave
// up or wrote something not to be trusted.
Attention attentionOf(const QString &line) {
    if (line.contains(QLatin1String("ERROR"), Qt::CaseInsensitive) ||
        line.contains(QLatin1String("USAGE"), Qt::CaseInsensitive))
        return Attention::Failure;
    if (line.contains(QLatin1String("WARNING"), Qt::CaseInsensitive))
        return Attention::Warning;
    return Attention::None;
}

} // namespace

QStringList TLameRecordJoiner::Join(const QByteArray &bytes, bool finished, QString &carried) {
    QString text = carried + m_decoder.decode(bytes);
    carried.clear();
    QStringList records;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        records << text.mid(start, i - start);
        start = i + 1;
    }
    const QString rest = text.mid(start);
    if (finished) {
        if (!rest.isEmpty())
            records << rest;
    } else {
        carried = rest;
    }
    return records;
}

TLameOutputReader::TLameOutputReader(TProzessVar &state, QStringList &log,
                                     const TLameDisplay &shown)
    : m_state(state), m_log(log), m_display(shown) {}

void TLameOutputReader::Read(const QByteArray &bytes, bool finished, bool standardError,
                             const QDateTime &now) {
    const QStringList records = standardError
                                    ? m_errJoiner.Join(bytes, finished, m_state.carriedLine)
                                    : m_outJoiner.Join(bytes, finished, m_outCarried);
    QStringList lines;
    for (const QString &record : records) {
        const QString line = cleanRecord(record);
        if (!line.trimmed().isEmpty())
            lines << line;
    }
    // Every piece is scanned for log-worthy lines, however often it arrives.
    ScanLines(lines);

    if (finished)
        return;
    // The latest progress record of the piece; a piece that ends with another line (the
    // tag note after the last frame) must not drop the percentage back to 0.
    const QString *progress = nullptr;
    for (const QString &line : lines)
        if (IsProgressRecord(line))
            progress = &line;
    if (!progress)
        return;
    if (m_state.lastDisplay.isValid() && m_state.lastDisplay.msecsTo(now) < 1000)
        return;
    m_state.lastDisplay = now;
    m_display.totalElapsed = FormatJobTime(m_state.jobStart.secsTo(now));
    m_display.fileElapsed = FormatJobTime(m_state.fileStart.secsTo(now));
    ShowProgress(*progress, now);
    m_state.lastLine = *progress;
    ++m_display.updates;
}

void ShowJobTotals(TProzessVar &state, TLameDisplay &display) {
    state.totalPercent = state.total > 0 ? 100 * state.done / state.total : 0;
    display.totalPercentText = QString::number(state.totalPercent) + QLatin1Char('%');
    display.totalBar = int(std::clamp<qint64>(state.totalPercent, 0, 100));
    display.title = QString::number(state.totalPercent) + QStringLiteral("% - Zelvanore");
}

void TLameOutputReader::NoteAttention(const QString &line) {
    const Attention attention = attentionOf(line);
    if (attention == Attention::None)
        return;
    m_log << line;
    m_errorFlag = true;
    m_failedFlag = m_failedFlag || attention == Attention::Failure;
}

void TLameOutputReader::ShowTotals(const QDateTime &) {
    ShowJobTotals(m_state, m_display);
}

void TEncodeOutputReader::ScanLines(const QStringList &lines) {
    for (const QString &line : lines) {
        const bool afterNames = m_afterEncodingLine;
        m_afterEncodingLine = false;
        if (afterNames && line.trimmed().startsWith(QLatin1String("to "))) {
            // Long paths make lame put "to <output>" on a line of its own.
            m_log << line;
        } else if (line.startsWith(QLatin1String("LAME"))) {
            m_display.version = line;
            m_log << line;
        } else if (line.startsWith(QLatin1String("CPU f"))) {
            m_display.cpuInfo = line;
            m_log << line;
        } else if (line.startsWith(QLatin1String("Using "))) {
            m_display.filter = line.mid(6).trimmed();
            m_log << line;
        } else if (line.startsWith(QLatin1String("Encoding as "))) {
            m_display.codingInfo = line.mid(12).trimmed();
            m_log << line;
        } else if (line.startsWith(QLatin1String("Encoding "))) {
            // "Encoding <input> to <output>": file names are no verdict of lame's.
            m_log << line;
            m_afterEncodingLine = true;
        } else if (line.startsWith(QLatin1String("average"))) {
            m_log << line << QString();
        } else {
            NoteAttention(line);
        }
    }
}

bool TEncodeOutputReader::IsProgressRecord(const QString &line) const {
    return line.contains(QLatin1String("%)")) && line.contains(QLatin1Char('|'));
}

void TEncodeOutputReader::ShowProgress(const QString &line, const QDateTime &) {
    if (m_state.percentColumn == 0) {
        const qsizetype mark = line.indexOf(QLatin1Char('%'));
        if (mark > 3)
            m_state.percentColumn = mark - 3;
    }
    QString text = line.mid(m_state.percentColumn, 3).trimmed();
    if (text.startsWith(QLatin1Char('(')))
        text = text.mid(1).trimmed();
    bool ok = false;
    qint64 percent = text.toLongLong(&ok);
    if (!ok) {
        // The column moved (wider frame counter): read the bracket itself.
        static const QRegularExpression bracket(QStringLiteral("\\(\\s*(\\d{1,3})%\\)"));
        const QRegularExpressionMatch m = bracket.match(line);
        if (m.hasMatch()) {
            text = m.captured(1);
            percent = text.toLongLong(&ok);
        }
    }
    if (!ok) {
        text = QStringLiteral("0");
        percent = 0;
    }
    percent = std::clamp<qint64>(percent, 0, 100);
    m_state.filePercent = percent;
    m_display.filePercentText = text + QLatin1Char('%');
    m_display.fileBar = int(percent);

    if (percent >= 1) {
        const QStringList columns = line.split(QLatin1Char('|'));
        if (columns.size() >= 3) {
            const QString estimate = PadLameTime(columns.at(1).right(8).trimmed());
            const qint64 seconds = JobTimeSeconds(estimate);
            if (seconds >= 0) {
                m_display.fileEstimate = estimate;
                if (m_state.fileSize > 0)
                    m_display.totalEstimate =
                        FormatJobTime(seconds * m_state.total / m_state.fileSize);
            }
        }
    }
    m_state.done = m_state.doneBefore + m_state.fileSize * percent / 100;
    ShowTotals(QDateTime());
}

void TDecodeOutputReader::ScanLines(const QStringList &lines) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        const bool wasSkipping = m_lastWasSkipping;
        m_lastWasSkipping = line.startsWith(QLatin1String("skipping"));
        if (m_lastWasSkipping) {
            m_display.filter =
                wasSkipping ? m_display.filter + QLatin1Char(' ') + line.trimmed() : line.trimmed();
            m_log << line;
            continue;
        }
        if (line.startsWith(QLatin1String("input"))) {
            // lame 3.100 names the stream on the same line; older versions on the next.
            QString info = line.mid(line.indexOf(QLatin1Char(':')) + 1).trimmed();
            if (info.isEmpty() && i + 1 < lines.size())
                info = lines.at(i + 1).trimmed();
            m_display.codingInfo = info;
            m_log << line;
        } else if (line.startsWith(QLatin1String("output"))) {
            m_log << line;
        } else {
            // A damaged MP3 is as much a failure as a bad WAV on the way in.
            NoteAttention(line);
        }
    }
}

bool TDecodeOutputReader::IsProgressRecord(const QString &line) const {
    return line.contains(QLatin1String("e#"));
}

void TDecodeOutputReader::ShowProgress(const QString &line, const QDateTime &now) {
    static const QRegularExpression frames(QStringLiteral("^\\s*(\\d+)\\s*/\\s*(\\d+)"));
    const QRegularExpressionMatch m = frames.match(line.mid(line.indexOf(QLatin1String("e#")) + 2));
    if (!m.hasMatch())
        return;
    const qint64 frame = m.captured(1).toLongLong();
    const qint64 total = m.captured(2).toLongLong();
    if (total <= 0)
        return;
    const qint64 percent = std::clamp<qint64>(frame * 100 / total, 0, 100);
    m_state.filePercent = percent;
    m_display.filePercentText = QString::number(percent) + QLatin1Char('%');
    m_display.fileBar = int(percent);
    m_state.done = m_state.doneBefore + m_state.fileSize * percent / 100;
    // lame's decoder gives no time estimate: project the job's pace so far.
    const double elapsed = double(m_state.jobStart.secsTo(now));
    if (m_state.done > 0) {
        m_display.fileEstimate =
            FormatJobTime(qint64(double(m_state.fileSize) * elapsed / double(m_state.done)));
        m_display.totalEstimate =
            FormatJobTime(qint64(double(m_state.total) * elapsed / double(m_state.done)));
    }
    ShowTotals(now);
}

QString PadLameTime(const QString &text) {
    static const QRegularExpression shape(QStringLiteral("^(\\d{1,2}:)?\\d{1,2}:\\d{2}$"));
    if (!shape.match(text).hasMatch())
        return QString();
    const QString full = QStringLiteral("00:00:00");
    return text.size() >= 8 ? text : full.left(8 - text.size()) + text;
}

qint64 JobTimeSeconds(const QString &text) {
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 3)
        return -1;
    qint64 seconds = 0;
    for (const QString &part : parts) {
        bool ok = false;
        const qint64 value = part.toLongLong(&ok);
        if (!ok || value < 0)
            return -1;
        seconds = seconds * 60 + value;
    }
    return seconds;
}
