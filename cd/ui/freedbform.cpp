#include "cd/ui/freedbform.h"

#include "core/ui/framedwindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TFreeDBForm::TFreeDBForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_info(new QLabel(this)),
      m_list(new QListWidget(this)) {
    setObjectName(QStringLiteral("FreeDBForm"));
    setModal(true);
    auto *layout = framedWindowLayout(this);
    QWidget *frame = layout->parentWidget();
    m_info->setObjectName(QStringLiteral("InfoLabel"));
    m_info->setWordWrap(true);
    m_list->setObjectName(QStringLiteral("AlbumListBox"));
    auto *take = new QPushButton(QStringLiteral("Übernehmen"), frame);
    take->setObjectName(QStringLiteral("SpeedButton1"));
    take->setDefault(true);
    auto *stop = new QPushButton(QStringLiteral("Abbrechen"), frame);
    stop->setObjectName(QStringLiteral("Btn_Break"));
    connect(take, &QPushButton::clicked, this, [this] {
        m_tag = 1;
        accept();
    });
    connect(stop, &QPushButton::clicked, this, [this] {
        m_tag = 2;
        reject();
    });
    connect(m_list, &QListWidget::itemDoubleClicked, take, &QPushButton::click);
    layout->addWidget(m_info);
    layout->addWidget(m_list, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(take);
    buttons->addWidget(stop);
    layout->addLayout(buttons);
    resize(520, 260);
    setTag(0);
}

void TFreeDBForm::setTag(int tag) {
    m_tag = tag;
    if (tag == 0) {
        setWindowTitle(QStringLiteral("FreeDB-Auswahl"));
        m_info->setText(QStringLiteral("Mehrere Einträge in verschiedenen Genres gefunden. Bitte "
                                       "das Album auswählen:"));
    } else {
        setWindowTitle(QStringLiteral("Dateiauswahl"));
        m_info->setText(QStringLiteral("Dateien gefunden. Bitte Datei auswählen:"));
    }
}

void TFreeDBForm::setLines(const QStringList &lines) {
    m_list->clear();
    m_list->addItems(lines);
    if (!lines.isEmpty())
        m_list->setCurrentRow(0);
}

int TFreeDBForm::selectedIndex() const {
    return m_list->currentRow();
}

QString TFreeDBForm::selectedLine() const {
    const QListWidgetItem *item = m_list->currentItem();
    return item ? item->text() : QString();
}

int TFreeDBForm::choose(QWidget *parent, const QStringList &lines, int tag) {
    TFreeDBForm form(parent);
    form.setTag(tag);
    form.setLines(lines);
    if (parent)
        form.move(parent->geometry().center() - form.rect().center());
    form.exec();
    return form.tag() == 1 ? form.selectedIndex() : -1;
}
