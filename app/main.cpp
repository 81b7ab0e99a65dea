#include "app/application.h"
#include "core/numberformat.h"
#include "core/prompter.h"
#include "core/singleinstance.h"
#include "core/ui/firstpaint.h"
#include "core/ui/mainwindow.h"
#include "core/ui/qttranslation.h"
#include "core/ui/traycontroller.h"
#include "core/ui/widgetprompter.h"
#include "outside/secretstore.h"
#include "outside/shutdownservice.h"
#include "outside/unixsignalwatcher.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

#include <csignal>
#include <memory>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    // Before the first window or message, so Qt's own dialogs, buttons and menus come in
    // German; without Qt's catalogue they stay English.
    installQtGermanTranslation(app);
    QApplication::setApplicationName(QStringLiteral("Zelvanore"));
    QApplication::setOrganizationName(QStringLiteral("Zelvanore"));
    QApplication::setApplicationDisplayName(QStringLiteral("Zelvanore"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/zelvanore/zelvanore.svg")));
    NumberFormat::installProcessDefault();

    // Processes started by tests answer every question on standard error instead of
    // waiting for a click.
    std::unique_ptr<Prompter> prompter;
    WidgetPrompter *widgetPrompter = nullptr;
    if (qEnvironmentVariable("ZELVANORE_PROMPTER") == QLatin1String("stderr")) {
        prompter = std::make_unique<ConsolePrompter>();
    } else {
        auto owned = std::make_unique<WidgetPrompter>();
        widgetPrompter = owned.get();
        prompter = std::move(owned);
    }

    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();

    SingleInstanceGuard guard(SingleInstanceGuard::defaultName());
    if (!guard.tryToBecomePrimary()) {
        // Paths go to the running window, whose list shows them. With nothing to hand over
        // the box says why no new window opened: a desktop may refuse to raise the old one.
        const bool handedOver = !arguments.isEmpty() && guard.notifyPrimary(arguments);
        if (!handedOver) {
            prompter->showInfo(QStringLiteral("\"Zelvanore\" wurde schon gestartet..."));
            guard.notifyPrimary();
        }
        return 0;
    }

    // A desktop session ends programs with SIGTERM; they end the way closing the window does.
    // Open questions get their cancel answer and no new one waits for a click, or a message
    // box would keep the program from ending until the session kills it.
    UnixSignalWatcher signalWatcher({SIGTERM, SIGINT, SIGHUP});
    bool endRequested = false;
    ZelvanoreApplication *running = nullptr;
    QObject::connect(&signalWatcher, &UnixSignalWatcher::signalReceived, [&](int) {
        endRequested = true;
        if (widgetPrompter)
            widgetPrompter->endInteraction();
        if (running)
            running->quitBySignal();
    });

    KeychainSecretStore secrets;
    LogindShutdownService shutdownService;
    ZelvanoreApplication zelvanore(*prompter, secrets, shutdownService);
    zelvanore.create();
    // Ended during the start's messages: nothing was loaded, so there is nothing to save.
    if (endRequested)
        return 0;
    running = &zelvanore;
    TForm1 *window = zelvanore.mainWindow();
    if (widgetPrompter)
        widgetPrompter->setOwner(window);

    // Queued: a drop may open the kind choice, which should not run inside the socket's read;
    // the later start ends once it is through.
    QObject::connect(
        &guard, &SingleInstanceGuard::activationRequested, window,
        [&zelvanore](const QStringList &paths) { zelvanore.takeHandedOverPaths(paths); },
        Qt::QueuedConnection);

    QTimer::singleShot(0, &zelvanore, [&zelvanore, window, arguments] {
        zelvanore.firstShown(arguments);
        // A failed audio library or sound card ends the program before anything is saved.
        runAfterFirstPaint(window, 300, [&zelvanore] {
            if (!zelvanore.finishStart())
                QCoreApplication::exit(1);
        });
    });
    return QApplication::exec();
}
