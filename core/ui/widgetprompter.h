#pragma once

#include "core/prompter.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QWidget;

// Message boxes and questions as modal windows over the main window.
class WidgetPrompter final : public Prompter {
public:
    explicit WidgetPrompter(QWidget *owner = nullptr);
    void setOwner(QWidget *owner) { m_owner = owner; }
    // For an end by signal (logout, shutdown): closes every open dialog with its cancel
    // answer, and from now on shows nothing and answers every question with its cancel
    // answer, so the program's own end cannot wait for a click. Messages go to the log.
    void endInteraction();

    void showError(const QString &text) override;
    void showInfo(const QString &text) override;
    bool askYesNo(const QString &text) override;
    quint32 messageDlgPL(const QString &message, const QString &button1,
                         const QString &checkBoxText, const QString &button4,
                         const QString &button3, const QString &button2) override;

private:
    QPointer<QWidget> m_owner;
    bool m_unattended = false;
};

// The confirmation window "Bestätigung" with up to four buttons and a check box.
class TMessageDlgPL : public QDialog {
    Q_OBJECT
public:
    TMessageDlgPL(const QString &message, const QStringList &buttons, const QString &checkBoxText,
                  QWidget *parent = nullptr);
    // The answer as a 32-bit number: pressed button in the low half, check box in the high.
    quint32 answer() const;

private:
    int m_pressed = 0;
    int m_lastButton = 1;
    QCheckBox *m_checkBox = nullptr;
};
