#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

// What Tandrel's window shows while the work runs. The work calls these on its own thread;
// a window forwards them to its thread. Each may be left empty.
struct TandrelObserver {
    std::function<void(const QString &)> caption;      // CaptionLabel
    std::function<void(const QString &)> fileLabel;    // lbl_FileName
    std::function<void(const QString &)> profileLabel; // lbl_Profilname
    // ProgressBar1: the value and its maximum (bytes of PCM, or folders of a playlist).
    std::function<void(qint64 value, qint64 maximum)> progress;

    void setCaption(const QString &text) const {
        if (caption)
            caption(text);
    }
    void setFileLabel(const QString &text) const {
        if (fileLabel)
            fileLabel(text);
    }
    void setProfileLabel(const QString &text) const {
        if (profileLabel)
            profileLabel(text);
    }
    void setProgress(qint64 value, qint64 maximum) const {
        if (progress)
            progress(value, maximum);
    }
};
