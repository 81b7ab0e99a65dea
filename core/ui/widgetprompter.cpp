#include "core/ui/widgetprompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// Shows a box with the normal mouse cursor, even while a long operation shows the busy one.
void showBox(QWidget *owner, QMessageBox::Icon icon, const QString &title, const QString &text) {
    QApplication::beep();
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    QMessageBox box(icon, title, displayText(text), QMessageBox::Ok, owner);
    box.setInformativeText(QStringLiteral("Klicken Sie auf [OK] um fortzufahren..."));
    box.exec();
    QApplication::restoreOverrideCursor();
}
} // namespace

WidgetPrompter::WidgetPrompter(QWidget *owner) : m_owner(owner) {}

void WidgetPrompter::endInteraction() {
    m_unattended = true;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QDialog *>(w); dialog && dialog->isVisible())
            dialog->reject();
}

void WidgetPrompter::showError(const QString &text) {
    if (m_unattended) {
        qWarning().noquote() << "Fehler:" << displayText(text);
        return;
    }
    showBox(m_owner, QMessageBox::Critical, QStringLiteral("Fehler"), text);
}

void WidgetPrompter::showInfo(const QString &text) {
    if (m_unattended) {
        qInfo().noquote() << displayText(text);
        return;
    }
    showBox(m_owner, QMessageBox::Information, QStringLiteral("Information"), text);
}

bool WidgetPrompter::askYesNo(const QString &text) {
    if (m_unattended)
        return false;
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    QMessageBox box(QMessageBox::Question, QStringLiteral("Bestätigung"), displayText(text),
                    QMessageBox::NoButton, m_owner);
    QPushButton *yes = box.addButton(QStringLiteral("&Ja"), QMessageBox::YesRole);
    box.addButton(QStringLiteral("&Nein"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.exec();
    QApplication::restoreOverrideCursor();
    return box.clickedButton() == yes;
}

quint32 WidgetPrompter::messageDlgPL(const QString &message, const QString &button1,
                                     const QString &checkBoxText, const QString &button4,
                                     const QString &button3, const QString &button2) {
    if (m_unattended) {
        // The last button shown, as when the window is closed.
        int last = 1;
        const std::pair<int, const QString *> others[] = {
            {2, &button2}, {3, &button3}, {4, &button4}};
        for (const auto &[number, caption] : others)
            if (!caption->isEmpty())
                last = number;
        return messageDlgPLResult(last, false);
    }
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    TMessageDlgPL dialog(message, {button1, button2, button3, button4}, checkBoxText, m_owner);
    dialog.exec();
    QApplication::restoreOverrideCursor();
    return dialog.answer();
}

TMessageDlgPL::TMessageDlgPL(const QString &message, const QStringList &buttons,
                             const QString &checkBoxText, QWidget *parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("MessageDlgPL"));
    setWindowTitle(QStringLiteral("Bestätigung"));
    setModal(true);

    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop);
    auto *text = new QLabel(displayText(message), this);
    text->setObjectName(QStringLiteral("lbl_Message"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setMinimumWidth(320);

    auto *top = new QHBoxLayout;
    top->addWidget(icon);
    top->addWidget(text, 1);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    for (int i = 0; i < buttons.size(); ++i) {
        // Button 1 is always shown; the others only with a caption.
        if (i > 0 && buttons.at(i).isEmpty())
            continue;
        auto *button = new QPushButton(buttons.at(i), this);
        button->setObjectName(QStringLiteral("btn_%1").arg(i + 1));
        const int number = i + 1;
        m_lastButton = number;
        connect(button, &QPushButton::clicked, this, [this, number] {
            m_pressed = number;
            accept();
        });
        if (i == 0)
            button->setDefault(true);
        buttonRow->addWidget(button);
    }

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    if (!checkBoxText.isEmpty()) {
        m_checkBox = new QCheckBox(checkBoxText, this);
        m_checkBox->setObjectName(QStringLiteral("cb_ForAll"));
        layout->addWidget(m_checkBox);
    }
    layout->addLayout(buttonRow);
}

quint32 TMessageDlgPL::answer() const {
    // Closing the window counts as the last button, which by convention is the cautious one.
    const int button = m_pressed > 0 ? m_pressed : m_lastButton;
    return messageDlgPLResult(button, m_checkBox && m_checkBox->isChecked());
}
