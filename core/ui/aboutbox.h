#pragma once

#include <QDialog>
#include <QStringList>
#include <QUrl>

#include <functional>

class Prompter;
class QLabel;
class QPlainTextEdit;
class QTimer;

// "Info": the program's version, its addresses, the libraries in use and the licence text.
// Frameless, centred on its parent; Esc, Enter or a click on the picture, the captions or the
// text closes it.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    struct Context {
        Prompter &prompter;
        QString programFolder; // where License_Zelvanore.txt lies, ending with "/"
        QString version;       // up to four components
        QString homepage;
        QString mail;
        QStringList libraries;
        QString systemInfoProgram; // empty: the link is hidden
        // Opens an address in the desktop's browser or mail program.
        std::function<void(const QUrl &)> openUrl;
        // Starts the system information program.
        std::function<void(const QString &program)> startProgram;
    };

    explicit TAboutBox(Context context, QWidget *parent = nullptr);

    // MM_Info: the window, modally, made when shown and gone after closing.
    static void execute(Context context, QWidget *parent);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void closeOnRelease(QWidget *widget);

    Context m_context;
    QLabel *m_ticker = nullptr;
    QTimer *m_tickerTimer = nullptr;
    QString m_tickerText;
    int m_tickerOffset = 0;
};
