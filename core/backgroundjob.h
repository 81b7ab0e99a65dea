#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

class QThread;
class TaskList;

// How one item of a job (a file, a find) ended.
enum class JobItemOutcome { Ok, Failed, Skipped };

struct JobItemResult {
    int index = 0; // the item's place in the job's input, 0-based
    JobItemOutcome outcome = JobItemOutcome::Ok;
    QString message;
};

struct JobProgress {
    qint64 done = 0;
    qint64 total = 0; // 0 while the amount of work is not known yet
    QString text;
};

// Long work of the program: started, paused, resumed and cancelled from the thread that
// owns the job, which also gets every report (progress, one result per item, the end).
// A cancel is a request: the job stops where its work can stop and still finishes.
// The kinds of job differ in where the work runs: WorkerJob on a thread of its own, the
// encode job as child processes driven by the owning thread's event loop.
class BackgroundJob : public QObject {
    Q_OBJECT
public:
    explicit BackgroundJob(QObject *parent = nullptr);

    // Each start registers the job with `tasks` under `name` until it has finished.
    void setTaskList(TaskList *tasks, const QString &name);

    // False when the job runs already.
    bool start();
    void pause();
    void resume();
    void cancel();

    bool isRunning() const { return m_running; }
    bool isPaused() const { return m_paused; }
    bool cancelRequested() const { return m_cancelRequested; }
    const JobProgress &progress() const { return m_progress; }
    // The items reported since the start, in the order they were reported.
    const QList<JobItemResult> &itemResults() const { return m_items; }

Q_SIGNALS:
    void progressChanged(const JobProgress &progress);
    void itemFinished(const JobItemResult &result);
    void pausedChanged(bool paused);
    // Once per start; `cancelled` when a cancel was asked for before the end.
    void finished(bool cancelled);

protected:
    // The kind of job's side, called on the owning thread.
    virtual void beginWork() = 0;
    // False when the work cannot be held now (the job then stays running).
    virtual bool pauseWork() = 0;
    virtual void resumeWork() = 0;
    virtual void cancelWork() = 0;

    // Reports, on the owning thread.
    void reportProgress(qint64 done, qint64 total, const QString &text);
    void reportItem(int index, JobItemOutcome outcome, const QString &message = QString());
    void reportFinished();

private:
    bool m_running = false;
    bool m_paused = false;
    bool m_cancelRequested = false;
    JobProgress m_progress;
    QList<JobItemResult> m_items;
    QPointer<TaskList> m_tasks;
    QString m_taskName;
};

// A job whose work is one function run on a worker thread. The work calls
// Control::proceed() between its steps: it holds there while the job is paused and
// learns of a cancel; reports cross to the owning thread as queued calls, in the order
// the work made them. The job has finished once the function has returned.
class WorkerJob : public BackgroundJob {
    Q_OBJECT
public:
    class Control {
    public:
        // Waits while the job is paused; false once a cancel was asked for.
        bool proceed();
        // For work that polls a flag of its own (the folder walks).
        const std::atomic_bool *cancelFlag() const { return &m_cancel; }
        void progress(qint64 done, qint64 total, const QString &text = QString());
        void item(int index, JobItemOutcome outcome, const QString &message = QString());
        // Runs `call` on the owning thread, after everything reported before it.
        void post(std::function<void()> call);
        // Runs `call` on the owning thread and waits until it has returned (a question the
        // work must have answered before it goes on). False when a cancel came first: the
        // call may then still run later, so it must own what it writes to.
        bool callAndWait(std::function<void()> call);

    private:
        friend class WorkerJob;
        explicit Control(WorkerJob &job) : m_job(job) {}
        WorkerJob &m_job;
        std::atomic_bool m_cancel{false};
        std::mutex m_mutex;
        std::condition_variable m_wake;
        bool m_paused = false;
    };
    using Work = std::function<void(Control &)>;

    explicit WorkerJob(Work work, QObject *parent = nullptr);
    // A running work is cancelled and waited for; its reports are dropped.
    ~WorkerJob() override;

protected:
    void beginWork() override;
    bool pauseWork() override;
    void resumeWork() override;
    void cancelWork() override;

private:
    void workEnded();

    Work m_work;
    Control m_control{*this};
    QThread *m_thread = nullptr;
};
