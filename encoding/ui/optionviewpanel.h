#pragma once

#include "encoding/optionview.h"

#include <QList>
#include <QTreeWidget>

class StatusLine;

// The options overview `lb_OptionView` of the dock "Optionen-Übersicht": one collapsible
// section per heading with the lines in a fixed-width font. Each section keeps whether it
// is expanded across rebuilds and runs (`expanded`, saved as the "SectionState" keys).
class TOptionViewPanel : public QTreeWidget {
    Q_OBJECT
public:
    TOptionViewPanel(QList<bool> &expanded, StatusLine &status, QWidget *parent = nullptr);

    // Rebuilds every section from `sections`; a section without a stored state starts
    // expanded.
    void SetOptionView(const QList<TOptionViewSection> &sections);

Q_SIGNALS:
    // A right click on a heading: the options window should open at `entry`.
    void optionEntryRequested(int entry);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void remember(QTreeWidgetItem *item, bool on);

    QList<bool> &m_expanded;
    StatusLine &m_status;
    bool m_building = false;
};
