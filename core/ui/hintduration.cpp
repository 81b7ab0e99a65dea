#include "core/ui/hintduration.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

THintDuration::THintDuration(QObject *parent) : QObject(parent) {
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

THintDuration::~THintDuration() {
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool THintDuration::eventFilter(QObject *watched, QEvent *event) {
    // Set just before the widget shows its hint; a widget with a time of its own keeps it.
    if (event->type() == QEvent::ToolTip && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->toolTipDuration() < 0)
            widget->setToolTipDuration(durationMs);
    }
    return QObject::eventFilter(watched, event);
}
