#include "core/ui/helpbutton.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>

QPushButton *AddLateHelpButton(QWidget *window, QBoxLayout *row, std::function<void()> help) {
    auto *button = new QPushButton(window->style()->standardIcon(QStyle::SP_DialogHelpButton),
                                   QStringLiteral("Hilfe"), window);
    button->setObjectName(QStringLiteral("btn_Help"));
    button->setAutoDefault(false);
    button->setEnabled(false);
    QObject::connect(button, &QPushButton::clicked, window, std::move(help));
    // F1 acts like the button: nothing while it is disabled.
    auto *key = new QShortcut(QKeySequence(Qt::Key_F1), window);
    key->setContext(Qt::WindowShortcut);
    QObject::connect(key, &QShortcut::activated, button, &QPushButton::click);
    row->addWidget(button);
    return button;
}

QPushButton *AddHelpButton(QWidget *window, QBoxLayout *row, const std::function<void()> &help) {
    QPushButton *button = AddLateHelpButton(window, row, [help] {
        if (help)
            help();
    });
    button->setEnabled(bool(help));
    return button;
}
