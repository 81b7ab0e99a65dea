#include "core/ui/prozessavi.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

TProzessAVI::TProzessAVI(QWidget *parent) : QDialog(parent, Qt::Tool) {
    setObjectName(QStringLiteral("ProzessAVI"));
    setWindowTitle(QStringLiteral("Working..."));
    m_caption = new QLabel(this);
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 0); // moves without a known end
    m_bar->setTextVisible(false);
    m_text = new QLabel(this);
    m_text->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_caption);
    layout->addWidget(m_bar);
    layout->addWidget(m_text);
    setMinimumWidth(300);
    setAnimation(FileCopy);
}

void TProzessAVI::setAnimation(int animation) {
    switch (animation) {
    case FindFolder:
        m_caption->setText(QStringLiteral("Ordner werden durchsucht..."));
        break;
    case FindFile:
        m_caption->setText(QStringLiteral("Dateien werden gesucht..."));
        break;
    default:
        m_caption->setText(QStringLiteral("Dateien werden eingelesen..."));
        break;
    }
    m_text->clear();
}

void TProzessAVI::ProzessUpdate(int percent) {
    m_text->setText(QString::number(percent) + QLatin1Char('%'));
    m_text->repaint(); // the work keeps the event loop busy
}

QString TProzessAVI::text() const {
    return m_text->text();
}
