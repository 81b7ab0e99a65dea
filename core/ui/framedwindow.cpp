#include "core/ui/framedwindow.h"

#include <QFrame>
#include <QVBoxLayout>

QVBoxLayout *framedWindowLayout(QWidget *window) {
    auto *frame = new QFrame(window);
    frame->setFrameShape(QFrame::StyledPanel);
    auto *outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    return new QVBoxLayout(frame);
}
