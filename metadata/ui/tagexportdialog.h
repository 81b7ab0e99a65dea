#pragma once

#include "metadata/tagexport.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class Prompter;
class QCheckBox;
class QFontComboBox;
class QListWidget;
class QListWidgetItem;

// "Einstellungen" of the tag export: which fields are exported in which order (two lists;
// a double click moves a field across, dragging reorders the right list) and the format
// options. The settings change only when "Übernehmen" closes the window.
class TID3Export : public QDialog {
    Q_OBJECT
public:
    explicit TID3Export(const TTagExportSettings &settings, QWidget *parent = nullptr);
    // The settings as the window shows them; an empty right list gives the default order.
    TTagExportSettings settings() const;

private:
    void moveItem(QListWidgetItem *item, QListWidget *to);
    void moveAll(QListWidget *from, QListWidget *to);

    QListWidget *m_available = nullptr;
    QListWidget *m_exported = nullptr;
    QFontComboBox *m_font = nullptr;
    QCheckBox *m_withFolder = nullptr;
    QCheckBox *m_skipNoTag = nullptr;
    QCheckBox *m_rtfLine = nullptr;
};

// Opens the settings window over `parent`; `settings` take its values after "Übernehmen".
bool EditTagExportSettings(QWidget *parent, TTagExportSettings &settings);

// "ID3-Tags Export": asks for the document's name and type (RTF, HTML or CSV, by the filter
// chosen), starting in `lastExportFolder`, exports the tags of `paths` (`listTexts` are
// their file-list texts, parallel to `paths`) and tells how many were written. The
// document's folder becomes `lastExportFolder`. False when the user cancelled or the
// document could not be written (the error box said why).
bool RunTagExport(QWidget *parent, Prompter &prompter, const QStringList &paths,
                  const QList<TTagExportListTexts> &listTexts, const TTagExportSettings &settings,
                  QString &lastExportFolder);
