#include "cd/localfreedb.h"
#include "cd/ui/freedbindexform.h"
#include "core/statusline.h"
#include "support/freedbfixtures.h"
#include "support/recordingprompter.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {} // namespace

class TestFreeDBIndexForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The window builds the index while it is open, closes itself and sets the flag.
    void buildsAndCloses() {
        QTemporaryDir dir;
        FreeDBFixtures::Entry e;
        e.discId = QStringLiteral("0a0b0c03");
        e.offsets = {150, 20000, 40000};
        e.title = QStringLiteral("Band / Platte");
        QVERIFY(FreeDBFixtures::writeDatabase(dir.path(), {e}, true));
        TSettingsRecord::FreeDB settings;
        RecordingPrompter prompter;
        RecordingStatus status;
        QString title;
        QTimer::singleShot(0, [&title] {
            if (QWidget *w = QApplication::activeModalWidget())
                title = w->windowTitle();
        });
        QVERIFY(
            TFreeDBIndexForm::MM_CreateFreeDBIndexClick(dir.path(), settings, prompter, &status));
        QVERIFY(settings.freeDBIndexCreate);
        QCOMPARE(title, QStringLiteral("Erzeuge FreeDB Indizes..."));
        QVERIFY(status.texts.contains(QStringLiteral("rock:01to0f")));
        QCOMPARE(status.texts.last(),
                 QStringLiteral("Erzeugung der Indizes ist erfolgt und wird aktiviert."));
        for (const QString &category : FreeDBCategories())
            QVERIFY(QFileInfo::exists(dir.filePath(category + ".ndx")));
    }

    // Without the database the window does not open and the flag stays as it was.
    void noDatabase() {
        TSettingsRecord::FreeDB settings;
        settings.freeDBIndexCreate = true;
        RecordingPrompter prompter;
        QVERIFY(!TFreeDBIndexForm::MM_CreateFreeDBIndexClick(QStringLiteral("/nonexistent"),
                                                             settings, prompter, nullptr));
        QVERIFY(settings.freeDBIndexCreate);
        QCOMPARE(prompter.errors().last(), QStringLiteral("Lokale FreeDB ist nicht installiert!"));
    }
};

QTEST_MAIN(TestFreeDBIndexForm)
#include "tst_freedbindexform.moc"
