#include "encoding/ui/optionviewpanel.h"

#include "core/statusline.h"

#include <QFontDatabase>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScopedValueRollback>

TOptionViewPanel::TOptionViewPanel(QList<bool> &expanded, StatusLine &status, QWidget *parent)
    : QTreeWidget(parent), m_expanded(expanded), m_status(status) {
    setObjectName(QStringLiteral("lb_OptionView"));
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The lines are a fixed-width table: a narrow dock scrolls sideways rather than cutting
    // every value off behind "...".
    setIndentation(fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 2);
    setTextElideMode(Qt::ElideNone);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);
    connect(this, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem *item) { remember(item, true); });
    connect(this, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem *item) { remember(item, false); });
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        if (item && item->parent())
            m_status.ShowStatus(item->text(0));
    });
}

void TOptionViewPanel::SetOptionView(const QList<TOptionViewSection> &sections) {
    const QScopedValueRollback<bool> building(m_building, true);
    clear();
    while (m_expanded.size() < sections.size())
        m_expanded.append(true);
    for (const TOptionViewSection &section : sections) {
        auto *heading = new QTreeWidgetItem(this, QStringList{section.title});
        QFont bold = font();
        bold.setBold(true);
        heading->setFont(0, bold);
        for (const QString &line : section.lines)
            new QTreeWidgetItem(heading, QStringList{line});
    }
    for (int i = 0; i < topLevelItemCount(); ++i)
        topLevelItem(i)->setExpanded(m_expanded.at(i));
}

void TOptionViewPanel::remember(QTreeWidgetItem *item, bool on) {
    if (m_building || !item || item->parent())
        return;
    const int section = indexOfTopLevelItem(item);
    if (section >= 0 && section < m_expanded.size())
        m_expanded[section] = on;
}

void TOptionViewPanel::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::RightButton) {
        QTreeWidgetItem *item = itemAt(event->position().toPoint());
        if (item && !item->parent()) {
            const int entry = OptionViewEntry(indexOfTopLevelItem(item));
            if (entry >= 0)
                Q_EMIT optionEntryRequested(entry);
            event->accept();
            return;
        }
    }
    QTreeWidget::mousePressEvent(event);
}
