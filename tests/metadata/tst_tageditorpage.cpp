#include "core/inifile.h"
#include "core/settingsfile.h"
#include "metadata/ui/tageditorpage.h"
#include "support/memorysecretstore.h"
#include "support/recordingprompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

// The tag editor's page of the options window: its controls, and their values on the way
// from the settings file through the page back into the file.
class TestTagEditorPage : public QObject {
    Q_OBJECT

    template <typename T> static T *child(QWidget &w, const char *name) {
        return w.findChild<T *>(QLatin1String(name));
    }

private Q_SLOTS:
    void captionsAndDefaults() {
        TSettingsRecord settings;
        TTagEditorPage page(settings);
        auto *show = child<QCheckBox>(page, "MP3IDTagInfoFensterCheckBox");
        auto *cover = child<QCheckBox>(page, "cbx_CoverView");
        auto *mode = child<QComboBox>(page, "Editor_Write_Tag_As");
        auto *copyAs = child<QComboBox>(page, "Editor_CopyButton_CopyAs");
        auto *separator = child<QLineEdit>(page, "Editor_CopyButton_TrennZeichen");
        QVERIFY(show && cover && mode && copyAs && separator);
        QCOMPARE(show->text(), QStringLiteral("MP3 ID3-Tag Editor zeigen"));
        QCOMPARE(cover->text(), QStringLiteral("Cover anzeigen"));
        QVERIFY(show->isChecked());
        QVERIFY(cover->isChecked());
        QCOMPARE(mode->count(), 6);
        QCOMPARE(mode->itemText(1),
                 QStringLiteral("Editor schreibt ID3-Tag V1, wenn vorhanden lösche V2"));
        QCOMPARE(mode->itemText(5), QStringLiteral("Automatisch"));
        QCOMPARE(mode->currentIndex(), 2);
        QCOMPARE(copyAs->count(), 5);
        QCOMPARE(copyAs->itemText(4),
                 QStringLiteral("Kopieren in Dateinamen: Album - Interpret - Titel"));
        QCOMPARE(copyAs->currentIndex(), 0);
        QCOMPARE(separator->text(), QStringLiteral(" - "));
        QCOMPARE(separator->toolTip(), QStringLiteral("Trennzeichen beim kopieren: \" - \""));
        QCOMPARE(separator->maxLength(), 10);
    }

    // Values read from the file show on the page; what the user changes there is written
    // back under the same keys, and the panels are told at once.
    void settingsFileRoundTrip() {
        QTemporaryDir dir;
        const QString data = dir.path() + QLatin1Char('/');
        QDir().mkpath(data + QStringLiteral("Music"));
        IniFile ini;
        ini.writeString(QStringLiteral("EditWindow"), QStringLiteral("Show"), QStringLiteral("0"));
        ini.writeString(QStringLiteral("EditWindow"), QStringLiteral("EditorWriteTagFormat"),
                        QStringLiteral("5"));
        ini.writeString(QStringLiteral("EditWindow"),
                        QStringLiteral("EditorButtonCopyToFilenameAs"), QStringLiteral("3"));
        ini.writeString(QStringLiteral("EditWindow"),
                        QStringLiteral("EditorCopytoFileNameSeparator"), QStringLiteral("_"));
        ini.writeString(QStringLiteral("CoverView"), QStringLiteral("Show"), QStringLiteral("0"));
        QVERIFY(ini.save(data + SettingsFile::fileName()));

        RecordingPrompter prompter;
        MemorySecretStore keyring;
        TOrdnerVerwaltung folders;
        folders.dataFolder = data;
        folders.myMusicFolder = data + QStringLiteral("Music/");
        SettingsFile file(data, prompter, keyring);
        TSettingsRecord settings =
            file.load(folders, SettingsEnvironment{QSize(1600, 1000), 90, 1});
        QCOMPARE(prompter.shown.size(), 0);

        TTagEditorPage page(settings);
        auto *show = child<QCheckBox>(page, "MP3IDTagInfoFensterCheckBox");
        auto *cover = child<QCheckBox>(page, "cbx_CoverView");
        auto *mode = child<QComboBox>(page, "Editor_Write_Tag_As");
        auto *copyAs = child<QComboBox>(page, "Editor_CopyButton_CopyAs");
        auto *separator = child<QLineEdit>(page, "Editor_CopyButton_TrennZeichen");
        QVERIFY(!show->isChecked());
        QVERIFY(!cover->isChecked());
        QCOMPARE(mode->currentIndex(), 5);
        QCOMPARE(copyAs->currentIndex(), 3);
        QCOMPARE(separator->text(), QStringLiteral("_"));

        QSignalSpy editorSettings(&page, &TTagEditorPage::editorSettingsChanged);
        QSignalSpy editorShown(&page, &TTagEditorPage::editorShownChanged);
        QSignalSpy coverShown(&page, &TTagEditorPage::coverShownChanged);
        show->click();
        cover->click();
        mode->setCurrentIndex(1);
        copyAs->setCurrentIndex(4);
        separator->clear();
        QTest::keyClicks(separator, QStringLiteral(" / :"));
        QCOMPARE(separator->text(), QStringLiteral(" - -"));
        QCOMPARE(separator->toolTip(), QStringLiteral("Trennzeichen beim kopieren: \" - -\""));
        QCOMPARE(editorShown.size(), 1);
        QCOMPARE(editorShown.first().first().toBool(), true);
        QCOMPARE(coverShown.size(), 1);
        QVERIFY(editorSettings.size() >= 3);

        QCOMPARE(file.save(settings, folders, [] {}), SettingsFile::SaveResult::Saved);
        IniFile saved;
        saved.load(data + SettingsFile::fileName());
        const auto key = [&saved](const char *section, const char *name) {
            return saved.readString(QLatin1String(section), QLatin1String(name));
        };
        QCOMPARE(key("EditWindow", "Show"), QStringLiteral("1"));
        QCOMPARE(key("CoverView", "Show"), QStringLiteral("1"));
        QCOMPARE(key("EditWindow", "EditorWriteTagFormat"), QStringLiteral("1"));
        QCOMPARE(key("EditWindow", "EditorButtonCopyToFilenameAs"), QStringLiteral("4"));
        QCOMPARE(key("EditWindow", "EditorCopytoFileNameSeparator"), QStringLiteral(" - -"));

        // The main menu switched the editor off meanwhile: the page shows it when opened.
        settings.editWindow.show = false;
        page.refresh();
        QVERIFY(!show->isChecked());
        QCOMPARE(editorShown.size(), 1);
    }
};

QTEST_MAIN(TestTagEditorPage)
#include "tst_tageditorpage.moc"
