#include "core/ui/soundtypselect.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TSoundTypSelectForm::TSoundTypSelectForm(TSoundTypSelection &selection, QWidget *parent)
    : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint), m_selection(selection) {
    setObjectName(QStringLiteral("TSoundTypSelectForm"));
    setWindowTitle(QStringLiteral("Typenauswahl"));
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("Wählen Sie die Dateitypen"), this);
    heading->setObjectName(QStringLiteral("lbl_Title"));
    layout->addWidget(heading);

    auto *grid = new QGridLayout;
    for (int i = 0; i < TSoundTypSelection::BoxCount; ++i) {
        auto *box = new QCheckBox(SoundTypBoxCaptions[std::size_t(i)], this);
        box->setObjectName(QStringLiteral("chk_Typ%1").arg(i));
        box->setChecked(selection.box(i));
        connect(box, &QCheckBox::toggled, this, &TSoundTypSelectForm::updateApply);
        grid->addWidget(box, i / 2, i % 2);
        m_boxes[std::size_t(i)] = box;
    }
    layout->addLayout(grid);

    auto *marks = new QHBoxLayout;
    auto *all = new QPushButton(QStringLiteral("Alle auswählen"), this);
    all->setObjectName(QStringLiteral("btn_All"));
    auto *none = new QPushButton(QStringLiteral("Alle abwählen"), this);
    none->setObjectName(QStringLiteral("btn_None"));
    connect(all, &QPushButton::clicked, this, [this] { setAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { setAll(false); });
    marks->addWidget(all);
    marks->addWidget(none);
    layout->addLayout(marks);

    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("btn_Cancel"));
    m_apply = new QPushButton(QStringLiteral("Übernehmen"), this);
    m_apply->setObjectName(QStringLiteral("btn_Apply"));
    m_apply->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_apply, &QPushButton::clicked, this, &TSoundTypSelectForm::takeOver);
    buttons->addWidget(cancel);
    buttons->addWidget(m_apply);
    layout->addLayout(buttons);
    updateApply();
}

void TSoundTypSelectForm::updateApply() {
    bool any = false;
    for (QCheckBox *box : m_boxes)
        any = any || box->isChecked();
    m_apply->setEnabled(any);
}

void TSoundTypSelectForm::setAll(bool on) {
    for (QCheckBox *box : m_boxes)
        box->setChecked(on);
}

void TSoundTypSelectForm::takeOver() {
    std::array<bool, TSoundTypSelection::BoxCount> boxes{};
    for (int i = 0; i < TSoundTypSelection::BoxCount; ++i)
        boxes[std::size_t(i)] = m_boxes[std::size_t(i)]->isChecked();
    m_result = m_selection.apply(boxes);
    accept();
}

QString SoundTypFormShow(const QPoint &at, QWidget *parent, TSoundTypSelection &selection) {
    TSoundTypSelectForm form(selection, parent);
    form.adjustSize();
    QScreen *screen = QGuiApplication::screenAt(at);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->availableGeometry() : QRect(at, form.size());
    form.move(SoundTypPopupPosition(at, form.size(), desktop));
    if (form.exec() != QDialog::Accepted)
        return QString();
    return form.resultText();
}
