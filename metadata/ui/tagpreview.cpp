#include "metadata/ui/tagpreview.h"

#include "metadata/tageditor.h"

#include <QDialog>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

void ShowTagPreview(QWidget *parent, const TTagRecord &tags) {
    QDialog dialog(parent, Qt::Tool);
    dialog.setObjectName(QStringLiteral("PreviewID3Tags"));
    dialog.setWindowTitle(QStringLiteral("Preview ID3-Tags"));
    dialog.resize(600, 240);
    const QList<TEditorPreviewRow> rows = EditorPreviewRows(tags);
    auto *grid = new QTableWidget(int(rows.size()), 3, &dialog);
    grid->setHorizontalHeaderLabels(
        {QStringLiteral("Tag"), QStringLiteral("Version 1"), QStringLiteral("Version 2")});
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setColumnWidth(0, 70);
    grid->horizontalHeader()->setStretchLastSection(true);
    for (int i = 0; i < rows.size(); ++i) {
        grid->setItem(i, 0, new QTableWidgetItem(rows[i].name));
        grid->setItem(i, 1, new QTableWidgetItem(rows[i].v1));
        grid->setItem(i, 2, new QTableWidgetItem(rows[i].v2));
    }
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(grid);
    dialog.exec();
}
