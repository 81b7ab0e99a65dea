#include "companion/ui/tandrelwindow.h"

#include "core/ui/framedwindow.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

TTandrelWindow::TTandrelWindow(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("Tandrel"));
    setObjectName(QStringLiteral("TForm1"));
    auto *layout = framedWindowLayout(this);
    QWidget *frame = layout->parentWidget();

    m_caption = new QLabel(QStringLiteral("Aktion..."), frame);
    m_caption->setObjectName(QStringLiteral("CaptionLabel"));
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);
    m_fileName = new QLabel(frame);
    m_fileName->setObjectName(QStringLiteral("lbl_FileName"));
    m_profile = new QLabel(frame);
    m_profile->setObjectName(QStringLiteral("lbl_Profilname"));
    m_progress = new QProgressBar(frame);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    for (QWidget *w : {static_cast<QWidget *>(m_caption), static_cast<QWidget *>(m_fileName),
                       static_cast<QWidget *>(m_profile), static_cast<QWidget *>(m_progress)})
        layout->addWidget(w);
    setFixedWidth(360);
}

void TTandrelWindow::showAtPointer() {
    adjustSize();
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    QPoint place = QCursor::pos();
    // Wayland tells no program where the pointer is.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")) || area.isNull())
        place = area.center() - QPoint(width() / 2, height() / 2);
    else if (!area.isNull()) // keep the whole window on the screen
        place = QPoint(qBound(area.left(), place.x(), area.right() - width()),
                       qBound(area.top(), place.y(), area.bottom() - height()));
    move(place);
    show();
}

void TTandrelWindow::setCaption(const QString &text) {
    m_caption->setText(text);
}

void TTandrelWindow::setFileName(const QString &text) {
    m_fullFileName = text;
    m_fileName->setToolTip(text);
    showElidedFileName();
}

void TTandrelWindow::setProfileName(const QString &text) {
    m_profile->setText(
        m_profile->fontMetrics().elidedText(text, Qt::ElideMiddle, m_profile->width()));
    m_profile->setToolTip(text);
}

void TTandrelWindow::setProgress(qint64 value, qint64 maximum) {
    // Percent: byte counts beyond an int's range fit the bar this way.
    const int percent = maximum > 0 ? int(std::clamp<qint64>(value * 100 / maximum, 0, 100)) : 0;
    m_progress->setValue(percent);
}

void TTandrelWindow::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    showElidedFileName();
}

void TTandrelWindow::showElidedFileName() {
    m_fileName->setText(
        m_fileName->fontMetrics().elidedText(m_fullFileName, Qt::ElideMiddle, m_fileName->width()));
}
