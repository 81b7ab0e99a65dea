#include "core/tasklist.h"

int TaskList::addTask(BackgroundJob *job, const QString &name) {
    const int id = m_nextId++;
    Entry entry;
    entry.task = Task{id, name, job->progress()};
    entry.connections << connect(job, &BackgroundJob::progressChanged, this,
                                 [this, id](const JobProgress &progress) {
                                     for (Entry &e : m_entries)
                                         if (e.task.id == id)
                                             e.task.progress = progress;
                                     Q_EMIT taskProgress(id, progress);
                                 });
    entry.connections << connect(job, &BackgroundJob::finished, this,
                                 [this, id](bool cancelled) { remove(id, cancelled); });
    // A job destroyed while it runs never reports its end.
    entry.connections << connect(job, &QObject::destroyed, this, [this, id] { remove(id, true); });
    m_entries << entry;
    Q_EMIT taskAdded(id, name);
    return id;
}

QList<TaskList::Task> TaskList::tasks() const {
    QList<Task> tasks;
    for (const Entry &e : m_entries)
        tasks << e.task;
    return tasks;
}

void TaskList::remove(int id, bool cancelled) {
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).task.id != id)
            continue;
        for (const QMetaObject::Connection &c : std::as_const(m_entries.at(i).connections))
            disconnect(c);
        m_entries.removeAt(i);
        Q_EMIT taskFinished(id, cancelled);
        return;
    }
}
