#include "core/ui/toolsform.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
QString chooseWithDialog(QWidget *parent, const QString &current) {
    const QString folder = current.isEmpty() ? QString() : QFileInfo(current).absolutePath();
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Tool suchen..."), folder);
}

// "Programmordner": a line edit with a button that asks for the program file (also F4).
class ProgramDelegate : public QStyledItemDelegate {
public:
    ProgramDelegate(TToolsForm &form) : QStyledItemDelegate(&form), m_form(form) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &index) const override {
        auto *edit = new QLineEdit(parent);
        edit->setFrame(false);
        auto *choose = new QAction(edit->style()->standardIcon(QStyle::SP_DirOpenIcon),
                                   QStringLiteral("…"), edit);
        choose->setToolTip(QStringLiteral("Tool suchen... (F4)"));
        choose->setShortcut(Qt::Key_F4);
        choose->setShortcutContext(Qt::WidgetShortcut);
        edit->addAction(choose, QLineEdit::TrailingPosition);
        // The dialog takes the focus, which closes this editor; so it opens after the
        // click has been handled, from the form.
        const int row = index.row();
        TToolsForm *form = &m_form;
        connect(
            choose, &QAction::triggered, form, [form, row] { form->chooseProgram(row); },
            Qt::QueuedConnection);
        return edit;
    }

private:
    TToolsForm &m_form;
};

// "Programmstart": a drop-down of the three modes, preselected with the cell's text.
class ModeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &) const override {
        auto *box = new QComboBox(parent);
        box->addItems(ToolsTable::startModes());
        // Choosing an entry writes it into the cell at once.
        connect(box, &QComboBox::activated, this, [this, box] {
            auto *self = const_cast<ModeDelegate *>(this);
            Q_EMIT self->commitData(box);
            Q_EMIT self->closeEditor(box);
        });
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override {
        auto *box = static_cast<QComboBox *>(editor);
        box->setCurrentIndex(std::max(0, box->findText(index.data().toString())));
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override {
        model->setData(index, static_cast<QComboBox *>(editor)->currentText());
    }
};
} // namespace

TToolsForm::TToolsForm(TToolTable &tools, std::function<void()> help, QWidget *parent)
    : QDialog(parent), m_tools(tools), m_chooseProgram(chooseWithDialog) {
    setObjectName(QStringLiteral("TToolsForm"));
    setWindowTitle(QStringLiteral("Tools"));
    auto *layout = new QVBoxLayout(this);
    auto *header = new QLabel(QStringLiteral("Tools eingeben..."), this);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    layout->addWidget(header);

    m_grid = new QTableWidget(toolSlotCount, 3, this);
    m_grid->setObjectName(QStringLiteral("ToolGrid"));
    m_grid->setToolTip(QStringLiteral("In eine Zeile der Spalte Programmordner klicken..."));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Programmname"),
                                       QStringLiteral("Programmordner"),
                                       QStringLiteral("Programmstart")});
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_grid->setItemDelegateForColumn(PathColumn, new ProgramDelegate(*this));
    m_grid->setItemDelegateForColumn(ModeColumn, new ModeDelegate(this));
    m_grid->horizontalHeader()->setSectionResizeMode(PathColumn, QHeaderView::Stretch);
    m_grid->setColumnWidth(NameColumn, 150);
    m_grid->resizeColumnToContents(ModeColumn);
    m_grid->setColumnWidth(ModeColumn, m_grid->columnWidth(ModeColumn) + 16);
    m_grid->setMinimumWidth(600);
    // All nine rows in view.
    m_grid->setMinimumHeight(m_grid->horizontalHeader()->sizeHint().height() +
                             toolSlotCount * m_grid->verticalHeader()->defaultSectionSize() +
                             2 * m_grid->frameWidth());
    for (int row = 0; row < toolSlotCount; ++row) {
        const TToolRec &tool = m_tools[std::size_t(row)];
        setCell(row, NameColumn, tool.caption);
        setCell(row, PathColumn, tool.programPath);
        setCell(row, ModeColumn, tool.startMode);
    }
    layout->addWidget(m_grid);

    auto *buttons = new QHBoxLayout;
    m_delete = new QPushButton(QStringLiteral("Löschen"), this);
    m_delete->setObjectName(QStringLiteral("btn_Delete"));
    m_delete->setToolTip(QStringLiteral("Die markierte Zeile löschen"));
    m_help = new QPushButton(QStringLiteral("Hilfe"), this);
    m_help->setObjectName(QStringLiteral("btn_Help"));
    m_help->setEnabled(bool(help));
    m_apply = new QPushButton(QStringLiteral("Übernehmen"), this);
    m_apply->setObjectName(QStringLiteral("btn_Apply"));
    m_apply->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("btn_Cancel"));
    connect(m_delete, &QPushButton::clicked, this, &TToolsForm::deleteCurrentRow);
    if (help)
        connect(m_help, &QPushButton::clicked, this, std::move(help));
    connect(m_apply, &QPushButton::clicked, this, &TToolsForm::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(m_delete);
    buttons->addStretch();
    buttons->addWidget(m_help);
    buttons->addWidget(m_apply);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}

QString TToolsForm::cell(int row, int column) const {
    const QTableWidgetItem *item = m_grid->item(row, column);
    return item ? item->text() : QString();
}

void TToolsForm::setCell(int row, int column, const QString &text) {
    if (QTableWidgetItem *item = m_grid->item(row, column))
        item->setText(text);
    else
        m_grid->setItem(row, column, new QTableWidgetItem(text));
}

void TToolsForm::commitEditing() {
    // Leaving the current cell writes its editor into it and closes it.
    m_grid->setCurrentIndex(QModelIndex());
}

void TToolsForm::chooseProgram(int row) {
    if (row < 0 || row >= toolSlotCount)
        return;
    commitEditing();
    const QString path = m_chooseProgram ? m_chooseProgram(this, cell(row, PathColumn)) : QString();
    if (!path.isEmpty())
        programChosen(row, path);
    m_grid->setCurrentCell(row, PathColumn);
}

void TToolsForm::programChosen(int row, const QString &path) {
    setCell(row, PathColumn, path);
    setCell(row, NameColumn, ToolsTable::captionForProgram(path));
    setCell(row, ModeColumn, ToolsTable::startModes().constFirst());
}

void TToolsForm::deleteCurrentRow() {
    const int row = m_grid->currentRow();
    if (row < 0)
        return;
    commitEditing();
    for (int column = NameColumn; column <= ModeColumn; ++column)
        setCell(row, column, QString());
    m_grid->setCurrentCell(row, NameColumn);
}

void TToolsForm::accept() {
    commitEditing();
    QList<TToolRec> rows;
    for (int row = 0; row < toolSlotCount; ++row)
        rows.append({cell(row, NameColumn), cell(row, PathColumn), cell(row, ModeColumn)});
    m_tools = ToolsTable::fromEditorRows(rows);
    QDialog::accept();
}
