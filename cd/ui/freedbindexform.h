#pragma once

#include "core/settingsrecord.h"

#include <QDialog>

#include <memory>

class Prompter;
class QProgressBar;
class StatusLine;
class WorkerJob;

// The small window of "Index für FreeDB erstellen": it builds the index files while it is
// open, shows the progress, and "Abbruch" (or Esc) cancels the build; it closes itself at
// the end. A cancelled or failed build leaves no index files of its own.
class TFreeDBIndexForm : public QDialog {
    Q_OBJECT
public:
    TFreeDBIndexForm(const QString &folder, TSettingsRecord::FreeDB &settings, Prompter &prompter,
                     StatusLine *status, QWidget *parent = nullptr);
    ~TFreeDBIndexForm() override;

    // MM_CreateFreeDBIndexClick: the checks, then the window until the build has ended.
    // True when the index is complete (FreeDBIndexCreate is then set).
    static bool MM_CreateFreeDBIndexClick(const QString &folder, TSettingsRecord::FreeDB &settings,
                                          Prompter &prompter, StatusLine *status,
                                          QWidget *parent = nullptr);

    bool indexComplete() const { return m_complete; }

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    TSettingsRecord::FreeDB &m_settings;
    Prompter &m_prompter;
    StatusLine *m_status;
    std::unique_ptr<WorkerJob> m_job;
    QProgressBar *m_bar;
    bool m_complete = false;
};
