#include "core/settingsrecord.h"
#include "metadata/genres.h"
#include "metadata/id3v1.h"
#include "metadata/id3v2.h"
#include "metadata/readtags.h"
#include "metadata/ui/mp3idtag.h"
#include "support/audiofixtures.h"
#include "support/recordingprompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace AudioFixtures;

// The batch window over real MP3 files: what it shows for a file and what a save through
// its fields leaves in the files.
class TestMp3IdTag : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_mp3;

    template <typename W> static W *child(QWidget &w, const char *name) {
        return w.findChild<W *>(QLatin1String(name));
    }

    QString tagged(const QString &name, bool v1, bool v2) {
        const QString path = copyInto(m_mp3, m_dir.path(), name);
        if (v2) {
            TID3v2 t;
            t.SetTitle(QStringLiteral("Titel ") + name);
            t.SetArtist(QStringLiteral("Interpret"));
            t.SetComposer(QStringLiteral("Komponist"));
            if (!t.SaveToFile(path))
                return {};
        }
        if (v1) {
            TID3v1 t;
            t.setTitle(QStringLiteral("Titel ") + name);
            t.setArtist(QStringLiteral("Interpret"));
            if (!t.SaveToFile(path))
                return {};
        }
        return path;
    }

private Q_SLOTS:
    void initTestCase() {
        m_mp3 = makeMp3(m_dir.path(), QStringLiteral("base.mp3"), 1.0);
        QVERIFY(!m_mp3.isEmpty());
    }

    // Clicking a file shows its tags as the fields' second entries and in the display
    // boxes; the typed values stay, and the preview is there only for both tags.
    void showsTheClickedFile() {
        const QString both = tagged(QStringLiteral("a.mp3"), true, true);
        const QString none = tagged(QStringLiteral("b.mp3"), false, false);
        QVERIFY(!both.isEmpty() && !none.isEmpty());
        TID3v1 v1;
        TID3v2 v2;
        TUserGenres genres;
        TSettingsRecord::Options options;
        RecordingPrompter prompter;
        TMP3IDTag window(v1, v2, genres, options, prompter);
        window.setFiles({both, none}, {4, 7});
        auto *title = child<QComboBox>(window, "TitleEdit");
        auto *artist = child<QComboBox>(window, "ArtistEdit");
        QCOMPARE(child<QLabel>(window, "AnzahlLabel")->text(), QStringLiteral("Dateien: 2"));
        QCOMPARE(title->currentText(), QStringLiteral("<nicht ändern>"));
        QCOMPARE(title->itemText(1), QStringLiteral("Titel a.mp3"));
        QVERIFY(child<QCheckBox>(window, "TagV1")->isChecked());
        QVERIFY(child<QCheckBox>(window, "TagV2")->isChecked());
        QVERIFY(child<QPushButton>(window, "PreviewButton")->isEnabled());

        artist->setEditText(QStringLiteral("Neu"));
        window.findChild<QListWidget *>(QStringLiteral("FileListBox"))->setCurrentRow(1);
        QCOMPARE(title->count(), 1); // no tag: no value of the file to offer
        QCOMPARE(artist->currentText(), QStringLiteral("Neu"));
        QVERIFY(child<QCheckBox>(window, "NoTag")->isChecked());
        QVERIFY(!child<QCheckBox>(window, "TagV2")->isChecked());
        QVERIFY(!child<QPushButton>(window, "PreviewButton")->isEnabled());

        QSignalSpy exported(&window, &TMP3IDTag::exportRequested);
        child<QPushButton>(window, "ExportID3asDoc")->click();
        QCOMPARE(exported.size(), 1);
        QCOMPARE(exported.at(0).at(0).toStringList(), (QStringList{both, none}));
        QCOMPARE(exported.at(0).at(1).value<QList<int>>(), (QList<int>{4, 7}));
    }

    // The version boxes: save and remove need one of them, the version-2 fields need
    // version 2, and the choice is kept in the settings.
    void versionBoxes_data() {
        QTest::addColumn<bool>("v1");
        QTest::addColumn<bool>("v2");
        QTest::newRow("none") << false << false;
        QTest::newRow("v1") << true << false;
        QTest::newRow("v2") << false << true;
        QTest::newRow("both") << true << true;
    }

    void versionBoxes() {
        QFETCH(bool, v1);
        QFETCH(bool, v2);
        const QString path = tagged(QStringLiteral("c.mp3"), false, true);
        TID3v1 o1;
        TID3v2 o2;
        TUserGenres genres;
        TSettingsRecord::Options options;
        RecordingPrompter prompter;
        TMP3IDTag window(o1, o2, genres, options, prompter);
        window.setFiles({path}, {0});
        auto *box1 = child<QCheckBox>(window, "SaveV1CheckBox");
        auto *box2 = child<QCheckBox>(window, "SaveV2CheckBox");
        QVERIFY(!box1->isChecked() && box2->isChecked()); // the defaults
        if (box1->isChecked() != v1)
            box1->click();
        if (box2->isChecked() != v2)
            box2->click();
        QCOMPARE(options.saveID3TagV1, v1);
        QCOMPARE(options.saveID3TagV2, v2);
        QCOMPARE(child<QToolButton>(window, "SaveButton")->isEnabled(), v1 || v2);
        QCOMPARE(child<QPushButton>(window, "RemoveButton")->isEnabled(), v1 || v2);
        QCOMPARE(child<QComboBox>(window, "ComposerEdit")->isEnabled(), v2);
        QCOMPARE(child<QComboBox>(window, "ComposerEdit")->currentText(),
                 QStringLiteral("<nicht ändern>"));
    }

    // A save with one typed field changes only that value in every file; the track
    // options exclude each other.
    void saveThroughTheFields() {
        const QString a = tagged(QStringLiteral("d.mp3"), true, true);
        const QString b = tagged(QStringLiteral("e.mp3"), false, true);
        TID3v1 v1;
        TID3v2 v2;
        TUserGenres genres;
        TSettingsRecord::Options options;
        options.saveID3TagV1 = true;
        RecordingPrompter prompter;
        TMP3IDTag window(v1, v2, genres, options, prompter);
        window.setFiles({a, b}, {0, 1});
        child<QComboBox>(window, "AlbumEdit")->setEditText(QStringLiteral("Gemeinsam"));
        auto *count = child<QCheckBox>(window, "CountTrack");
        auto *fromName = child<QCheckBox>(window, "DateinameTrack");
        count->click();
        QVERIFY(!fromName->isEnabled());
        QVERIFY(!child<QComboBox>(window, "TrackEdit")->isEnabled());
        window.save();
        QCOMPARE(prompter.errors(), QStringList());
        QCOMPARE(prompter.infos(),
                 QStringList{QStringLiteral("Es wurden 2 von 2 Tags geschrieben.")});
        QCOMPARE(window.changedFiles(), (QStringList{a, b}));
        const QStringList paths{a, b};
        for (int i = 0; i < 2; ++i) {
            TID3v1 r1;
            TID3v2 r2;
            const TTagRecord t = ReadTags(paths.at(i), true, r1, r2);
            QCOMPARE(t.TagKind, quint8(3));
            QCOMPARE(t.V2Album, QStringLiteral("Gemeinsam"));
            QCOMPARE(t.V1Album, QStringLiteral("Gemeinsam"));
            QCOMPARE(t.V2Track, QString::number(i + 1));
            QCOMPARE(t.V2Title, QStringLiteral("Titel ") + QFileInfo(paths.at(i)).fileName());
            QCOMPARE(t.V2Composer, QStringLiteral("Komponist"));
        }
        // After the save the window shows the first file's new values.
        QCOMPARE(child<QComboBox>(window, "AlbumEdit")->itemText(1), QStringLiteral("Gemeinsam"));
    }
};

QTEST_MAIN(TestMp3IdTag)
#include "tst_mp3idtag.moc"
