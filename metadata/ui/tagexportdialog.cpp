#include "metadata/ui/tagexportdialog.h"

#include "core/prompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QListWidgetItem *fieldItem(int field) {
    auto *item = new QListWidgetItem(TagExportFieldName(field));
    item->setData(Qt::UserRole, field);
    return item;
}

QPushButton *button(const QString &name, const QString &text, QWidget *parent) {
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

TID3Export::TID3Export(const TTagExportSettings &settings, QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ID3Export"));
    setWindowTitle(QStringLiteral("Einstellungen"));

    auto *heading = new QLabel(QStringLiteral("ID3-Tag Export"), this);
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.3);
    heading->setFont(headingFont);

    m_available = new QListWidget(this);
    m_available->setObjectName(QStringLiteral("lb_Fields"));
    m_available->setSortingEnabled(true);
    m_exported = new QListWidget(this);
    m_exported->setObjectName(QStringLiteral("lb_Export"));
    m_exported->setDragDropMode(QAbstractItemView::InternalMove);
    m_exported->setDefaultDropAction(Qt::MoveAction);
    for (const int field : TagExportColumns(settings.order))
        m_exported->addItem(fieldItem(field));
    for (int field = 0; field < TagExportFieldCount; ++field)
        if (settings.order[field] == 0)
            m_available->addItem(fieldItem(field));
    connect(m_available, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { moveItem(item, m_exported); });
    connect(m_exported, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { moveItem(item, m_available); });

    auto *addAll = button(QStringLiteral("btn_AddAll"), QStringLiteral("Alle hinzufügen"), this);
    auto *removeAll =
        button(QStringLiteral("btn_RemoveAll"), QStringLiteral("Alle entfernen"), this);
    connect(addAll, &QPushButton::clicked, this, [this] { moveAll(m_available, m_exported); });
    connect(removeAll, &QPushButton::clicked, this, [this] { moveAll(m_exported, m_available); });

    auto *lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("mögl. ID3-Tag Felder"), this), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("Zu exportierende Felder"), this), 0, 2);
    lists->addWidget(m_available, 1, 0);
    auto *middle = new QVBoxLayout;
    middle->addStretch(1);
    middle->addWidget(addAll);
    middle->addWidget(removeAll);
    middle->addStretch(1);
    lists->addLayout(middle, 1, 1);
    lists->addWidget(m_exported, 1, 2);

    auto *format = new QGroupBox(QStringLiteral("Format"), this);
    m_font = new QFontComboBox(format);
    m_font->setObjectName(QStringLiteral("FontComboBox"));
    m_font->setCurrentFont(QFont(settings.fontName));
    // A font the system lacks is still written into the documents as chosen.
    if (m_font->currentText() != settings.fontName)
        m_font->setEditText(settings.fontName);
    m_withFolder = new QCheckBox(QStringLiteral("Dateiname mit Ordnerangabe "), format);
    m_withFolder->setObjectName(QStringLiteral("DateinamenCheckBox"));
    m_withFolder->setChecked(settings.fileNameWithFolder);
    m_skipNoTag = new QCheckBox(QStringLiteral("Files ohne ID3-Tag ignorieren"), format);
    m_skipNoTag->setObjectName(QStringLiteral("SkipNoIDTagCheckBox"));
    m_skipNoTag->setChecked(settings.skipFilesWithoutTag);
    m_rtfLine = new QCheckBox(QStringLiteral("RTF - Trennlinie nach jedem Datensatz"), format);
    m_rtfLine->setObjectName(QStringLiteral("RTFwithLinieCheckBox"));
    m_rtfLine->setChecked(settings.rtfSeparatorLine);
    auto *formatLayout = new QGridLayout(format);
    formatLayout->addWidget(new QLabel(QStringLiteral("Schriftart:"), format), 0, 0);
    formatLayout->addWidget(m_font, 0, 1);
    formatLayout->addWidget(m_withFolder, 1, 0, 1, 2);
    formatLayout->addWidget(m_skipNoTag, 2, 0, 1, 2);
    formatLayout->addWidget(m_rtfLine, 3, 0, 1, 2);
    formatLayout->setColumnStretch(1, 1);

    auto *apply = button(QStringLiteral("btn_Apply"), QStringLiteral("Übernehmen"), this);
    apply->setDefault(true);
    connect(apply, &QPushButton::clicked, this, &QDialog::accept);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(apply);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(lists, 1);
    layout->addWidget(format);
    layout->addLayout(bottom);
}

void TID3Export::moveItem(QListWidgetItem *item, QListWidget *to) {
    QListWidget *from = item->listWidget();
    if (!from || from == to)
        return;
    to->addItem(from->takeItem(from->row(item)));
}

void TID3Export::moveAll(QListWidget *from, QListWidget *to) {
    while (from->count() > 0)
        to->addItem(from->takeItem(0));
}

TTagExportSettings TID3Export::settings() const {
    TTagExportSettings s;
    QList<int> fields;
    for (int i = 0; i < m_exported->count(); ++i)
        fields << m_exported->item(i)->data(Qt::UserRole).toInt();
    s.order = TagExportOrderOf(fields);
    s.fontName = m_font->currentText().trimmed();
    if (s.fontName.isEmpty())
        s.fontName = TTagExportSettings().fontName;
    s.fileNameWithFolder = m_withFolder->isChecked();
    s.skipFilesWithoutTag = m_skipNoTag->isChecked();
    s.rtfSeparatorLine = m_rtfLine->isChecked();
    return s;
}

bool EditTagExportSettings(QWidget *parent, TTagExportSettings &settings) {
    TID3Export dialog(settings, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    settings = dialog.settings();
    return true;
}

bool RunTagExport(QWidget *parent, Prompter &prompter, const QStringList &paths,
                  const QList<TTagExportListTexts> &listTexts, const TTagExportSettings &settings,
                  QString &lastExportFolder) {
    const QStringList filters{QStringLiteral("RTF Format (*.rtf)"),
                              QStringLiteral("HTML Format (*.html)"),
                              QStringLiteral("CSV Format (*.csv)")};
    const QStringList suffixes{QStringLiteral("rtf"), QStringLiteral("html"),
                               QStringLiteral("csv")};
    QFileDialog dialog(parent, QStringLiteral("ID3-Tags exportieren"), lastExportFolder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.first());
    dialog.setDefaultSuffix(suffixes.first());
    // The type follows the filter; a name typed without extension gets the filter's.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, &filters, &suffixes](const QString &filter) {
                         dialog.setDefaultSuffix(suffixes.value(filters.indexOf(filter)));
                     });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString path = dialog.selectedFiles().first();
    const qsizetype type = filters.indexOf(dialog.selectedNameFilter());
    const TTagExportFormat format = type == 1   ? TTagExportFormat::Html
                                    : type == 2 ? TTagExportFormat::Csv
                                                : TTagExportFormat::Rtf;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QList<TTagExportRow> rows = ReadTagExportRows(paths, listTexts, prompter);
    int exported = 0;
    const QByteArray document =
        TagExportDocument(format, rows, settings, QDateTime::currentDateTime(), &exported);
    QString error;
    const bool saved = SaveTagExport(path, document, error);
    QApplication::restoreOverrideCursor();
    if (!saved) {
        prompter.showError(error);
        return false;
    }
    prompter.showInfo(TagExportDoneText(exported, path));
    lastExportFolder = QFileInfo(path).absolutePath() + QLatin1Char('/');
    return true;
}
