#include "support/recordingprompter.h"

void RecordingPrompter::showError(const QString &text) {
    shown.append({Kind::Error, text});
}

void RecordingPrompter::showInfo(const QString &text) {
    shown.append({Kind::Info, text});
}

bool RecordingPrompter::askYesNo(const QString &text) {
    shown.append({Kind::YesNo, text});
    return yesNoAnswers.isEmpty() ? true : yesNoAnswers.dequeue();
}

quint32 RecordingPrompter::messageDlgPL(const QString &message, const QString &button1,
                                        const QString &checkBoxText, const QString &button4,
                                        const QString &button3, const QString &button2) {
    shown.append({Kind::MessageDlgPL, message, {button1, button2, button3, button4, checkBoxText}});
    return messageDlgPLAnswers.isEmpty() ? messageDlgPLResult(1, false)
                                         : messageDlgPLAnswers.dequeue();
}

QStringList RecordingPrompter::texts(Kind kind) const {
    QStringList out;
    for (const Shown &s : shown)
        if (s.kind == kind)
            out << s.text;
    return out;
}
