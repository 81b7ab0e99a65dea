#include "cd/ui/cddbwaitwindow.h"

#include "cd/cddbconnect.h"

#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

TCddbWaitWindow::TCddbWaitWindow(TCDDBConnect &connect, QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CddbWaitWindow"));
    setWindowTitle(QStringLiteral("FreeDB"));
    setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("Verbindung ..."), this);
    label->setObjectName(QStringLiteral("lbl_Verbindung"));
    auto *stop = new QPushButton(QStringLiteral("Abbrechen"), this);
    stop->setObjectName(QStringLiteral("btn_Abbrechen"));
    layout->addWidget(label);
    layout->addWidget(stop, 0, Qt::AlignHCenter);
    QObject::connect(stop, &QPushButton::clicked, &connect, &TCDDBConnect::cancel);
    QObject::connect(
        &connect, &TCDDBConnect::requestStarted, this, [this, label](const QString &url) {
            label->setText(QStringLiteral("Verbindung zu %1 ...").arg(QUrl(url).host()));
            // open(): modal for the window, without a nested loop of its own; the
            // request's loop keeps it drawn.
            open();
        });
    QObject::connect(&connect, &TCDDBConnect::requestFinished, this, &QDialog::hide);
    // Closing the window by its frame or Escape is "Abbrechen" too.
    QObject::connect(this, &QDialog::rejected, &connect, &TCDDBConnect::cancel);
}
