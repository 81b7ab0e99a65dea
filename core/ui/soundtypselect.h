#pragma once

#include "core/markfilter.h"

#include <QDialog>
#include <QPoint>
#include <array>

class QCheckBox;
class QPushButton;

// The kind-choice pop-up "Typenauswahl": six kind boxes, tick all / untick all,
// "Abbrechen" and "Übernehmen" (only while a box is ticked).
class TSoundTypSelectForm : public QDialog {
    Q_OBJECT
public:
    explicit TSoundTypSelectForm(TSoundTypSelection &selection, QWidget *parent = nullptr);

    QCheckBox *kindBox(int index) const { return m_boxes[std::size_t(index)]; }
    QPushButton *applyButton() const { return m_apply; }
    // The names text after "Übernehmen"; empty when cancelled.
    QString resultText() const { return m_result; }

private:
    void updateApply();
    void setAll(bool on);
    void takeOver();

    TSoundTypSelection &m_selection;
    std::array<QCheckBox *, TSoundTypSelection::BoxCount> m_boxes{};
    QPushButton *m_apply = nullptr;
    QString m_result;
};

// Shows the pop-up at a screen point, kept on the desktop, and returns the chosen kind
// names joined by ", " or an empty text when cancelled. The caller keeps `selection` for
// the run, so the pop-up opens with the last choice.
QString SoundTypFormShow(const QPoint &at, QWidget *parent, TSoundTypSelection &selection);
