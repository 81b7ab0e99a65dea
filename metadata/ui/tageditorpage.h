#pragma once

#include "core/settingsrecord.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;

// The options window's page for the tag editor: whether the Editor and Cover panels show,
// how the editor writes tags, and what its title-to-file-name button builds. Every change
// goes into the settings record at once.
class TTagEditorPage : public QWidget {
    Q_OBJECT
public:
    explicit TTagEditorPage(TSettingsRecord &settings, QWidget *parent = nullptr);

public Q_SLOTS:
    // Shows the record again (the panels may have been switched in the main menu).
    void refresh();

Q_SIGNALS:
    // Write mode, copy mode or separator changed: the Editor panel follows.
    void editorSettingsChanged();
    void editorShownChanged(bool on);
    void coverShownChanged(bool on);

private:
    TSettingsRecord &m_settings;
    bool m_refreshing = false;

    QCheckBox *m_showEditor = nullptr;
    QComboBox *m_writeMode = nullptr;
    QComboBox *m_copyAs = nullptr;
    QLineEdit *m_separator = nullptr;
    QCheckBox *m_showCover = nullptr;
};
