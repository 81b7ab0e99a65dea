#include "companion/tandrelobserver.h"
#include "companion/tandrelrun.h"
#include "companion/ui/tandrelwindow.h"
#include "companion/ui/threadprompter.h"
#include "core/numberformat.h"
#include "core/prompter.h"
#include "core/ui/qttranslation.h"
#include "core/ui/widgetprompter.h"
#include "outside/secretstore.h"
#include "session/programsession.h"

#include <QApplication>
#include <QIcon>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <memory>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    installQtGermanTranslation(app);
    // The main program's per-user values (its chosen data folder among them).
    QApplication::setApplicationName(QStringLiteral("Zelvanore"));
    QApplication::setOrganizationName(QStringLiteral("Zelvanore"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tandrel"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/zelvanore/zelvanore.svg")));
    NumberFormat::installProcessDefault();

    // Processes started by tests get every message on standard error.
    std::unique_ptr<Prompter> windowPrompter;
    if (qEnvironmentVariable("ZELVANORE_PROMPTER") == QLatin1String("stderr"))
        windowPrompter = std::make_unique<ConsolePrompter>();
    else
        windowPrompter = std::make_unique<WidgetPrompter>();
    ThreadPrompter prompter(*windowPrompter, &app);

    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    const TandrelCommand command = TandrelCommand::parse(arguments);

    TTandrelWindow window;
    window.setFileName(arguments.value(command.isPlaylist() ? 1 : 0));
    window.showAtPointer();

    // The work reports from its thread; the window takes it on its own.
    QPointer<TTandrelWindow> shown(&window);
    auto onWindow = [shown](auto call) {
        QMetaObject::invokeMethod(shown, [shown, call] {
            if (shown)
                call(*shown);
        });
    };
    TandrelObserver observer;
    observer.caption = [&](const QString &t) {
        onWindow([t](TTandrelWindow &w) { w.setCaption(t); });
    };
    observer.fileLabel = [&](const QString &t) {
        onWindow([t](TTandrelWindow &w) { w.setFileName(t); });
    };
    observer.profileLabel = [&](const QString &t) {
        onWindow([t](TTandrelWindow &w) { w.setProfileName(t); });
    };
    observer.progress = [&](qint64 value, qint64 maximum) {
        onWindow([value, maximum](TTandrelWindow &w) { w.setProgress(value, maximum); });
    };

    int exitCode = TandrelRun::Failed;
    QThread *worker = QThread::create([&] {
        NoSecretStore secrets;
        ProgramSession session(prompter, secrets, ProgramSession::SettingsAccess::ReadOnlyCopy);
        TandrelRun run(session, prompter, observer);
        exitCode = run.run(command);
    });
    QObject::connect(worker, &QThread::finished, &app, &QApplication::quit);
    worker->start();
    app.exec();
    worker->wait();
    delete worker;
    return exitCode;
}
