#include "core/backgroundjob.h"

#include "core/tasklist.h"

#include <QThread>

#include <memory>

BackgroundJob::BackgroundJob(QObject *parent) : QObject(parent) {}

void BackgroundJob::setTaskList(TaskList *tasks, const QString &name) {
    m_tasks = tasks;
    m_taskName = name;
}

bool BackgroundJob::start() {
    if (m_running)
        return false;
    m_running = true;
    m_paused = false;
    m_cancelRequested = false;
    m_progress = JobProgress();
    m_items.clear();
    if (m_tasks)
        m_tasks->addTask(this, m_taskName);
    beginWork();
    return true;
}

void BackgroundJob::pause() {
    if (!m_running || m_paused || m_cancelRequested || !pauseWork())
        return;
    m_paused = true;
    Q_EMIT pausedChanged(true);
}

void BackgroundJob::resume() {
    if (!m_paused)
        return;
    m_paused = false;
    resumeWork();
    Q_EMIT pausedChanged(false);
}

void BackgroundJob::cancel() {
    if (!m_running || m_cancelRequested)
        return;
    m_cancelRequested = true;
    // The request first, so that paused work that wakes up sees it at once.
    cancelWork();
    resume();
}

void BackgroundJob::reportProgress(qint64 done, qint64 total, const QString &text) {
    m_progress = JobProgress{done, total, text};
    Q_EMIT progressChanged(m_progress);
}

void BackgroundJob::reportItem(int index, JobItemOutcome outcome, const QString &message) {
    m_items << JobItemResult{index, outcome, message};
    Q_EMIT itemFinished(m_items.constLast());
}

void BackgroundJob::reportFinished() {
    if (!m_running)
        return;
    m_running = false;
    m_paused = false;
    Q_EMIT finished(m_cancelRequested);
}

// --- WorkerJob ---------------------------------------------------------------------------

bool WorkerJob::Control::proceed() {
    std::unique_lock lock(m_mutex);
    m_wake.wait(lock, [this] { return !m_paused || m_cancel.load(); });
    return !m_cancel.load();
}

void WorkerJob::Control::progress(qint64 done, qint64 total, const QString &text) {
    post([this, done, total, text] { m_job.reportProgress(done, total, text); });
}

void WorkerJob::Control::item(int index, JobItemOutcome outcome, const QString &message) {
    post([this, index, outcome, message] { m_job.reportItem(index, outcome, message); });
}

void WorkerJob::Control::post(std::function<void()> call) {
    // Queued calls from one thread to one object arrive in the order they were made; the
    // ones still waiting when the job is destroyed are dropped with it.
    QMetaObject::invokeMethod(&m_job, std::move(call), Qt::QueuedConnection);
}

bool WorkerJob::Control::callAndWait(std::function<void()> call) {
    // Shared with the posted call: it may outlive this wait when a cancel ends it early.
    auto done = std::make_shared<std::atomic_bool>(false);
    post([this, done, call = std::move(call)] {
        call();
        {
            std::lock_guard lock(m_mutex);
            done->store(true);
        }
        m_wake.notify_all();
    });
    std::unique_lock lock(m_mutex);
    m_wake.wait(lock, [this, &done] { return done->load() || m_cancel.load(); });
    return done->load();
}

WorkerJob::WorkerJob(Work work, QObject *parent) : BackgroundJob(parent), m_work(std::move(work)) {}

WorkerJob::~WorkerJob() {
    if (!m_thread)
        return;
    cancelWork();
    m_thread->wait();
    delete m_thread;
}

void WorkerJob::beginWork() {
    m_control.m_cancel = false;
    {
        std::lock_guard lock(m_control.m_mutex);
        m_control.m_paused = false;
    }
    m_thread = QThread::create([this] {
        m_work(m_control);
        m_control.post([this] { workEnded(); });
    });
    m_thread->start();
}

bool WorkerJob::pauseWork() {
    std::lock_guard lock(m_control.m_mutex);
    m_control.m_paused = true;
    return true;
}

void WorkerJob::resumeWork() {
    {
        std::lock_guard lock(m_control.m_mutex);
        m_control.m_paused = false;
    }
    m_control.m_wake.notify_all();
}

void WorkerJob::cancelWork() {
    {
        std::lock_guard lock(m_control.m_mutex);
        m_control.m_cancel = true;
    }
    m_control.m_wake.notify_all();
}

void WorkerJob::workEnded() {
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    reportFinished();
}
