#pragma once

#include "core/backgroundjob.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>

// The running jobs of one program run, for any window or the command line to show.
// Jobs register here when they start (BackgroundJob::setTaskList) and leave when they
// finish; the application object owns the one list, tests make their own.
class TaskList : public QObject {
    Q_OBJECT
public:
    struct Task {
        int id = 0;
        QString name;
        JobProgress progress;
    };

    explicit TaskList(QObject *parent = nullptr) : QObject(parent) {}

    // Follows `job` until it finishes or is destroyed; the task's id.
    int addTask(BackgroundJob *job, const QString &name);
    // The running tasks, in the order they started.
    QList<Task> tasks() const;

Q_SIGNALS:
    void taskAdded(int id, const QString &name);
    void taskProgress(int id, const JobProgress &progress);
    void taskFinished(int id, bool cancelled);

private:
    struct Entry {
        Task task;
        QList<QMetaObject::Connection> connections;
    };
    void remove(int id, bool cancelled);

    QList<Entry> m_entries;
    int m_nextId = 1;
};
