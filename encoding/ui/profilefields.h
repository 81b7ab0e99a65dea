#pragma once

#include "core/ordnerverwaltung.h"
#include "core/settingsrecord.h"

#include <QGroupBox>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

// The profile fields of the options window: the profile loaded at every start (with the
// box that switches that on) and the profile the companion program encodes with.
class TProfileFields : public QGroupBox {
    Q_OBJECT
public:
    // Open dialog for a profile file with a title and a start folder; empty when cancelled.
    using FileChooser = std::function<QString(const QString &title, const QString &startFolder)>;

    TProfileFields(TOrdnerVerwaltung &folders, TSettingsRecord::Options &options,
                   QWidget *parent = nullptr);

    void setFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }
    void refresh();

private:
    void browse(QLineEdit *field);

    TOrdnerVerwaltung &m_folders;
    TSettingsRecord::Options &m_options;
    FileChooser m_chooser;
    bool m_refreshing = false;

    QCheckBox *m_autoBox = nullptr;
    QLineEdit *m_autoEdit = nullptr;
    QPushButton *m_autoBrowse = nullptr;
    QLineEdit *m_quickEdit = nullptr;
};
