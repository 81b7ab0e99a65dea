#include "filelist/filemeasurejob.h"

#include "core/orderedwork.h"
#include "core/prompter.h"
#include "metadata/soundfile.h"

#include <QEventLoop>
#include <QFileInfo>

namespace {

// Keeps the message boxes of a reader running on the worker. The readers only show
// messages; should one ask, it gets the first choice, as on the command line.
class MessageCollector final : public Prompter {
public:
    explicit MessageCollector(QList<FileMeasurement::Message> &messages) : m_messages(messages) {}
    void showError(const QString &text) override {
        m_messages << FileMeasurement::Message{true, text};
    }
    void showInfo(const QString &text) override {
        m_messages << FileMeasurement::Message{false, text};
    }
    bool askYesNo(const QString &) override { return true; }
    quint32 messageDlgPL(const QString &, const QString &, const QString &, const QString &,
                         const QString &, const QString &) override {
        return messageDlgPLResult(1, false);
    }

private:
    QList<FileMeasurement::Message> &m_messages;
};

} // namespace

FileMeasurement FileMeasurement::of(const QString &path) {
    FileMeasurement m;
    MessageCollector prompter(m.messages);
    m.status = FileListMeasure(path, prompter, m.row);
    return m;
}

void FileMeasurement::showMessages(Prompter &prompter) const {
    for (const Message &m : messages) {
        if (m.error)
            prompter.showError(m.text);
        else
            prompter.showInfo(m.text);
    }
}

FileMeasureJob::FileMeasureJob(const QStringList &fullPaths, const QSet<QString> &listedKeys,
                               QObject *parent)
    : WorkerJob([this](Control &control) { measure(control); }, parent), m_paths(fullPaths),
      m_listed(listedKeys) {}

void FileMeasureJob::measure(Control &control) {
    const int count = int(m_paths.size());
    const auto work = [&](int i) {
        const QString &path = m_paths.at(i);
        const QString canonical = QFileInfo(path).canonicalFilePath();
        const QString key = canonical.isEmpty() ? path : canonical;
        FileMeasurement m = m_listed.contains(key) ? FileMeasurement() : FileMeasurement::of(path);
        m.key = key;
        return m;
    };
    const auto take = [&](int i, FileMeasurement &&m) {
        const QString &path = m_paths.at(i);
        JobItemOutcome outcome = JobItemOutcome::Skipped;
        QString message;
        if (!m_listed.contains(m.key)) {
            outcome = m.status == InfoMeasured ? JobItemOutcome::Ok : JobItemOutcome::Failed;
            if (outcome == JobItemOutcome::Failed)
                message = SoundInfoStatusText(m.status, path);
        }
        control.post([this, i, count, m = std::move(m), outcome, message] {
            m_measured << m;
            reportItem(i, outcome, message);
            reportProgress(i + 1, count, QString());
        });
    };
    MapInOrder<FileMeasurement>(count, HeaderReadingThreads(), 256, work, take,
                                [&control] { return control.proceed(); });
}

void FileMeasureJob::waitUntil(const std::function<bool()> &ready) {
    if (ready() || !isRunning())
        return;
    QEventLoop loop;
    const auto check = [&] {
        if (ready() || !isRunning())
            loop.quit();
    };
    connect(this, &BackgroundJob::itemFinished, &loop, check);
    connect(this, &BackgroundJob::finished, &loop, check);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

std::optional<FileMeasurement> FileMeasureJob::waitFor(int index) {
    waitUntil([&] { return index < m_measured.size(); });
    if (index >= m_measured.size())
        return std::nullopt;
    return m_measured.at(index);
}

void FileMeasureJob::waitForEnd() {
    waitUntil([] { return false; });
}
