// The group "Dateimanager" of the options page "Verknüpfungen".
#include "core/settingsrecord.h"
#include "core/ui/optiondialog.h"
#include "core/ui/pluginoptionpages.h"
#include "outside/filemanagerintegration.h"
#include "outside/uservaluestore.h"
#include "support/recordingprompter.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The page asks the desktop's table only when it is shown; this test never shows it.
class NoMimeDefaults final : public MimeDefaults {
public:
    // Success is reported while the output strings stay as the caller passed them, so the test
    // never touches the desktop's own associations.
    bool queryDefault(const QString &, QString &, QString &) override { return true; }
    bool setDefault(const QString &, const QStringList &, QString &) override { return true; }
    bool removeDefault(const QStringList &, const QString &, QString &) override { return true; }
};

} // namespace

class TestFileManagerPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void installsAndRemovesTheCommands();
};

void TestFileManagerPage::installsAndRemovesTheCommands() {
    QTemporaryDir dir;
    const QString dataHome = dir.filePath(QStringLiteral("share"));
    TSettingsRecord settings;
    TOption window(settings);
    TPluginOptionPages::Context context;
    context.pluginFolder = dir.filePath(QStringLiteral("Plugins/"));
    // Neither program exists on disk. What links the two is the shared bin folder, from which the
    // page derives the path that the installed entries must contain.
    context.programPath = dir.filePath(QStringLiteral("bin/zelvanore"));
    context.iconSource = QStringLiteral(":/zelvanore/zelvanore.svg");
    context.desktopFolders.dataHome = dataHome;
    UserValueStore store;
    NoMimeDefaults defaults;
    RecordingPrompter prompter;
    // The constructor puts the page's buttons into the window, so it has to run before the
    // findChild() calls below. The objects it is given are declared earlier and are therefore
    // destroyed after it.
    TPluginOptionPages pages(window, context, store, defaults, prompter, nullptr);

    auto *install = window.findChild<QPushButton *>(QStringLiteral("btn_FileManagerInstall"));
    auto *remove = window.findChild<QPushButton *>(QStringLiteral("btn_FileManagerRemove"));
    QVERIFY(install && remove);
    // Built by the test and not taken from the page, so its answers show what the clicks left
    // under the data folder.
    const FileManagerIntegration integration(dataHome, dir.filePath(QStringLiteral("bin/tandrel")));

    install->click();
    QCOMPARE(prompter.infos(), QStringList{fileManagerInstalledText()});
    QVERIFY(integration.installed());
    // Tandrel beside the program is what the entries start.
    QFile entry(integration.actionPaths().first());
    QVERIFY(entry.open(QIODevice::ReadOnly));
    QVERIFY(entry.readAll().contains(dir.filePath(QStringLiteral("bin/tandrel")).toUtf8()));

    remove->click();
    QCOMPARE(prompter.infos().last(), fileManagerRemovedText());
    for (const QString &path : integration.allPaths())
        QVERIFY(!QFileInfo::exists(path));
    QVERIFY(prompter.errors().isEmpty());

    // A data folder that takes no files: the error box says why.
    QVERIFY(QDir(dataHome + QStringLiteral("/file-manager")).removeRecursively());
    // An ordinary file now holds the name of the folder, so nothing can be created beneath it.
    // That stops the installation whatever rights the test runs with, which permission bits would
    // not do for root.
    QFile blocker(dataHome + QStringLiteral("/file-manager"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    install->click();
    // The list was still empty after the first two clicks, so this one entry belongs to the third.
    QCOMPARE(prompter.errors().size(), 1);
    QVERIFY(prompter.errors().first().startsWith(
        QStringLiteral("Die Befehle konnten nicht eingerichtet werden!\r")));
    QVERIFY(!integration.installed());
}

QTEST_MAIN(TestFileManagerPage)
#include "tst_filemanagerpage.moc"
