#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;

// The small choice window of several FreeDB matches (tag 0, "FreeDB-Auswahl") or of found
// files (any other tag, "Dateiauswahl"). "Übernehmen" sets the tag to 1, "Abbrechen" to 2;
// the caller reads the tag and the selected line.
class TFreeDBForm : public QDialog {
    Q_OBJECT
public:
    explicit TFreeDBForm(QWidget *parent = nullptr);

    // Sets the tag and the caption and text that belong to it.
    void setTag(int tag);
    int tag() const { return m_tag; }
    // Fills the list and selects the first line.
    void setLines(const QStringList &lines);
    int selectedIndex() const;
    QString selectedLine() const;

    // Shows the window modally for `lines`: the chosen index, or -1 for "Abbrechen".
    static int choose(QWidget *parent, const QStringList &lines, int tag = 0);

private:
    int m_tag = 0;
    QLabel *m_info;
    QListWidget *m_list;
};
