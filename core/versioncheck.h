#pragma once

#include "core/settingsrecord.h"

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class Prompter;
class StatusLine;
class QNetworkAccessManager;

// The version file on the program's site, in settings-file form, section "Zelvanore".
struct TVersionFile {
    QString version = QStringLiteral("0.0.0.0"); // the newest version there is
    QString url;                                 // the download folder, ending with "/"
    QString fileName;                            // the setup's file name, may be empty
};

// No real version file comes near this; anything larger is not one.
constexpr qint64 MaxVersionFileBytes = 64 * 1024;

// Reads a version file. A body without the section (an HTML page, an empty reply) or one
// larger than MaxVersionFileBytes reads as the defaults: version "0.0.0.0", no Url.
TVersionFile ParseVersionFile(const QByteArray &bytes);

// Whether `available` is newer than `own`, compared component by component, at most four
// rounds: a round takes the text before the next "." (without one, the first three
// characters) from each; a larger available component is newer, a smaller one is not, equal
// goes on. A component that is not a number ends the comparison: not newer.
bool IsNewerVersion(const QString &own, const QString &available);

// The program's own version as the check and the About window show it: the project's
// version filled up to four components ("0.1.0" -> "0.1.0.0").
QString OwnVersionText();

// The feed addresses of the setting `AutoUpdate`/`VersionUrl` ("; "-separated); the build's
// address when none of them is an http(s) address.
QList<QUrl> VersionFeedUrls(const QString &setting);

// The message for a version file that could not be fetched. `httpStatus` is 0 when the
// server did not answer.
QString VersionDownloadErrorText(QNetworkReply::NetworkError error, int httpStatus);

// GetNewVersion: asks the program's site for the version file and offers the newer version's
// download page. Runs on the event loop; `finished` comes when it is over. Interactive mode
// shows every failure and the result that there is nothing newer; silent mode only the offer.
class TVersionCheck : public QObject {
    Q_OBJECT
public:
    struct Context {
        Prompter &prompter;
        StatusLine *status = nullptr;
        QList<QUrl> feedUrls = {}; // tried in order, up to the first that delivers
        TSettingsRecord::Proxy proxy = {};
        QString ownVersion = OwnVersionText();
        QString homepage = {};
        int timeoutMs = 20000;
        // Opens an address in the desktop's browser; false when that failed.
        std::function<bool(const QUrl &)> openUrl = {};
        // The busy cursor on (true) and off (false).
        std::function<void(bool)> setBusy = {};
    };

    explicit TVersionCheck(Context context, QObject *parent = nullptr);
    ~TVersionCheck() override;

    // Starts a check; false (and nothing happens) while one runs.
    bool GetNewVersion(bool interactive);
    bool isRunning() const { return m_reply != nullptr; }

    // After any online work: the cursor returns to normal. No dial-up line exists to hang up.
    void INetDisconnect();

Q_SIGNALS:
    void finished();

private:
    void fetch(int index);
    void replyFinished();
    void evaluate(const QByteArray &body);
    void offer(const TVersionFile &file);
    void finish();

    Context m_context;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    bool m_interactive = false;
    bool m_tooLarge = false;
    int m_index = 0;
};
