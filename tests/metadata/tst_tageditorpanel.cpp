#include "core/filenamecase.h"
#include "core/settingsrecord.h"
#include "core/statusline.h"
#include "filelist/filelist.h"
#include "metadata/genres.h"
#include "metadata/id3v1.h"
#include "metadata/id3v2.h"
#include "metadata/ui/coverpanel.h"
#include "metadata/ui/mp3infopanel.h"
#include "support/audiofixtures.h"
#include "support/id3v2fixtures.h"
#include "support/imagefixtures.h"
#include "support/recordingprompter.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace AudioFixtures;
using namespace Id3v2Fixtures;

// The Editor and Cover panels driven as the user drives them.
class TestTagEditorPanel : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_tagged; // ID3v2.3 with a PNG cover
    QString m_plain;  // no tag
    QString m_wav;
    QString m_spare; // an untagged MP3 no test changes

    RecordingPrompter m_prompter;
    RecordingStatus m_status;
    TSettingsRecord m_settings;
    std::unique_ptr<TFileList> m_list;
    TID3v1 m_v1;
    TID3v2 m_v2;
    TUserGenres m_genres;

    void select(int row) {
        const QModelIndex index = m_list->model()->index(row, 0);
        m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
    }
    int rowOf(const QString &path) const {
        for (int r = 0; r < m_list->rowCount(); ++r) {
            if (m_list->fullPath(r) == path)
                return r;
        }
        return -1;
    }
    static QByteArray audioOf(const QString &path) {
        QByteArray b = readAll(path);
        b.remove(0, tagSizeOf(b));
        if (b.size() >= 128 && b.right(128).startsWith("TAG"))
            b.chop(128);
        return b;
    }
    template <typename T> static T *child(QWidget &w, const char *name) {
        return w.findChild<T *>(QLatin1String(name));
    }
    // A list of copies of the untagged MP3 under `names` in a folder of its own.
    std::unique_ptr<TFileList> listOf(const QTemporaryDir &dir, const QStringList &names,
                                      Prompter &prompter) {
        auto list = std::make_unique<TFileList>(prompter, m_settings.options);
        QStringList paths;
        for (const QString &name : names)
            paths << copyInto(m_spare, dir.path(), name);
        if (paths.contains(QString()) || list->AddFilesToFileList(paths) != 0)
            return nullptr;
        return list;
    }
    static void selectIn(TFileList &list, int row) {
        list.selectionModel()->setCurrentIndex(list.model()->index(row, 0),
                                               QItemSelectionModel::ClearAndSelect |
                                                   QItemSelectionModel::Rows);
    }
    static QString titleOf(const QString &path) {
        return mutagenRead(path).value(QStringLiteral("TIT2")).toString();
    }
    static void retype(QLineEdit *edit, const QString &text) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }

private Q_SLOTS:
    void initTestCase() {
        const QString mp3 = makeMp3(m_dir.path(), QStringLiteral("tagged.mp3"), 1.0);
        QVERIFY(!mp3.isEmpty());
        m_tagged = mp3;
        m_plain = copyInto(mp3, m_dir.path(), QStringLiteral("plain.mp3"));
        QVERIFY(!m_plain.isEmpty());
        m_spare = copyInto(mp3, m_dir.path(), QStringLiteral("spare.mp3"));
        QVERIFY(!m_spare.isEmpty());
        QVERIFY(mutagenWrite(m_tagged, 3, 0, QStringLiteral("Alter Titel"), QStringLiteral("Band"),
                             QStringLiteral("Platte"), QStringLiteral("4"), QStringLiteral("2001"),
                             QStringLiteral("Pop"), QStringLiteral("Notiz")));
        const QString png = m_dir.filePath(QStringLiteral("cover.png"));
        QVERIFY(writeAll(png, EncodedPicture("PNG", QSize(40, 30), Qt::red)));
        QVERIFY(
            mutagenDo(m_tagged, QStringLiteral("t.add(APIC(encoding=0, mime='image/png', "
                                               "type=3, desc='', data=open('%1','rb').read()))\n"
                                               "t.save(v2_version=3)\n")
                                    .arg(png)));
        m_wav = m_dir.filePath(QStringLiteral("klang.wav"));
        QVERIFY(writeSineWav(m_wav, 0.2));
        m_list = std::make_unique<TFileList>(m_prompter, m_settings.options);
        QCOMPARE(m_list->AddFilesToFileList({m_tagged, m_plain, m_wav}), 0);
    }

    // Select a row, edit the title, save: the file's tag changes, its picture and audio
    // stay, and the "*" follows the pending edits.
    void editTitleAndSave() {
        m_settings.editWindowExtra.editorWriteTagFormat = EditorWritesV2;
        m_list->selectionModel()->clear();
        TMP3InfoPanel panel(*m_list, m_v1, m_v2, m_genres, m_settings.editWindowExtra, m_prompter,
                            &m_status);
        QCOMPARE(panel.objectName(), QStringLiteral("MP3InfoGroupBox"));
        QVERIFY(!panel.isEnabled());
        auto *save = child<QPushButton>(panel, "MP3SaveInfoButton");
        auto *title = child<QLineEdit>(panel, "EditTitelView");
        auto *version = child<QLineEdit>(panel, "EditTagVersionView");
        QVERIFY(save && title && version);

        const QJsonObject before = mutagenRead(m_tagged);
        const QByteArray audio = audioOf(m_tagged);
        select(rowOf(m_tagged));
        QVERIFY(panel.isEnabled());
        QCOMPARE(version->text(), QStringLiteral("2"));
        QCOMPARE(title->text(), QStringLiteral("Alter Titel"));
        QCOMPARE(child<QLineEdit>(panel, "EditTrackView")->text(), QStringLiteral("4"));
        QCOMPARE(child<QComboBox>(panel, "EditGenreView")->currentText(), QStringLiteral("Pop"));
        QCOMPARE(save->text(), QStringLiteral("Save [V2]*"));

        retype(title, QStringLiteral("Neuer Titel"));
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(save->text(), QStringLiteral("Save [V2]"));
        QCOMPARE(m_status.texts.last(), QStringLiteral("ID3-Tag V2 gespeichert. "));
        const QJsonObject after = mutagenRead(m_tagged);
        QCOMPARE(after.value(QStringLiteral("TIT2")).toString(), QStringLiteral("Neuer Titel"));
        QCOMPARE(after.value(QStringLiteral("TPE1")).toString(), QStringLiteral("Band"));
        QCOMPARE(after.value(QStringLiteral("APIC")).toArray(),
                 before.value(QStringLiteral("APIC")).toArray());
        QCOMPARE(after.value(QStringLiteral("APIC")).toArray().size(), 1);
        QCOMPARE(audioOf(m_tagged), audio);
        QVERIFY(m_prompter.errors().isEmpty());

        // Any edit brings the "*" back; only one is ever shown.
        QTest::keyClicks(child<QLineEdit>(panel, "EditInterpretView"), QStringLiteral("xy"));
        QCOMPARE(save->text(), QStringLiteral("Save [V2]*"));

        // Leaving the row asks about the edit; "Nein" drops it.
        m_prompter.messageDlgPLAnswers.enqueue(messageDlgPLResult(2, false));
        m_list->selectionModel()->clear();
        QCOMPARE(m_prompter.texts(RecordingPrompter::Kind::MessageDlgPL).last(),
                 QStringLiteral("Die Änderungen am ID3-Tag von \"tagged.mp3\" speichern?"));
        QVERIFY(!panel.isEnabled());
        QCOMPARE(mutagenRead(m_tagged).value(QStringLiteral("TPE1")).toString(),
                 QStringLiteral("Band"));
    }

    // The preview lists both tags; a field of 10,000 characters that the user did not touch
    // survives a save of the title whole.
    void previewAndLongFields() {
        const QString path = copyInto(m_plain, m_dir.path(), QStringLiteral("long.mp3"));
        QVERIFY(!path.isEmpty());
        const QString longComment(10000, QLatin1Char('k'));
        QVERIFY(mutagenWrite(path, 3, 1, QStringLiteral("Kurz"), QString(9000, QLatin1Char('a')),
                             QStringLiteral("Album"), QStringLiteral("2"), QStringLiteral("1999"),
                             QStringLiteral("Jazz"), longComment));
        TID3v1 v1;
        v1.setTitle(QStringLiteral("Eins"));
        QVERIFY(v1.SaveToFile(path));
        QCOMPARE(m_list->AddFilesToFileList({path}), 0);
        m_settings.editWindowExtra.editorWriteTagFormat = EditorWritesV2;
        TMP3InfoPanel panel(*m_list, m_v1, m_v2, m_genres, m_settings.editWindowExtra, m_prompter,
                            &m_status);
        select(rowOf(path));
        QCOMPARE(child<QLineEdit>(panel, "EditTagVersionView")->text(), QStringLiteral("1 + 2"));
        auto *preview = child<QPushButton>(panel, "ID3Tag_View_V1V2");
        QVERIFY(preview->isEnabled());
        QStringList seen;
        QTimer::singleShot(0, this, [&seen] {
            QWidget *dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Preview ID3-Tags"));
            auto *grid = dialog->findChild<QTableWidget *>();
            QVERIFY(grid);
            for (int r = 0; r < grid->rowCount(); ++r)
                seen << grid->item(r, 0)->text() + QLatin1Char('|') + grid->item(r, 1)->text() +
                            QLatin1Char('|') + grid->item(r, 2)->text().left(5);
            dialog->close();
        });
        QTest::mouseClick(preview, Qt::LeftButton);
        QCOMPARE(seen.size(), 12);
        QCOMPARE(seen.at(0), QStringLiteral("Titel|Eins|Kurz"));
        QCOMPARE(seen.at(5), QStringLiteral("Genre||Jazz"));
        QCOMPARE(seen.at(8), QStringLiteral("Komponist|-|"));

        retype(child<QLineEdit>(panel, "EditTitelView"), QStringLiteral("Lang"));
        QTest::mouseClick(child<QPushButton>(panel, "MP3SaveInfoButton"), Qt::LeftButton);
        const QJsonObject t = mutagenRead(path);
        QCOMPARE(t.value(QStringLiteral("TIT2")).toString(), QStringLiteral("Lang"));
        QCOMPARE(t.value(QStringLiteral("COMM")).toString(), longComment);
        QCOMPARE(t.value(QStringLiteral("TPE1")).toString(), QString(9000, QLatin1Char('a')));
        QVERIFY(m_prompter.errors().isEmpty());
        select(rowOf(path));
        m_list->removeMarked();
        QCOMPARE(rowOf(path), -1);
    }

    void kindsAndCounters() {
        m_settings.editWindowExtra.editorWriteTagFormat = EditorWritesV1;
        TMP3InfoPanel panel(*m_list, m_v1, m_v2, m_genres, m_settings.editWindowExtra, m_prompter,
                            &m_status);
        panel.show();
        auto *title = child<QLineEdit>(panel, "EditTitelView");
        auto *counter = child<QLabel>(panel, "LabelTAnzChar");
        auto *version = child<QLineEdit>(panel, "EditTagVersionView");

        select(rowOf(m_wav));
        QCOMPARE(version->text(), QStringLiteral("<Kein MP3-File>"));
        QVERIFY(!title->isEnabled());
        QVERIFY(!child<QPushButton>(panel, "ID3Tag_View_V1V2")->isEnabled());

        select(rowOf(m_plain));
        QCOMPARE(version->text(), QStringLiteral("<Kein ID3-Tag>"));
        QVERIFY(title->isEnabled());
        QCOMPARE(child<QPushButton>(panel, "MP3SaveInfoButton")->text(),
                 QStringLiteral("Save [V1]*"));
        QVERIFY(counter->isVisible());
        retype(title, QString(30, QLatin1Char('a')));
        QCOMPARE(counter->text(), QStringLiteral("(0)"));
        QCOMPARE(m_status.texts.last(), QString());
        QTest::keyClicks(title, QStringLiteral("b"));
        QCOMPARE(counter->text(), QStringLiteral("(0)"));
        QCOMPARE(m_status.texts.last(),
                 QStringLiteral("Achtung: Für ID3 Tag V1 sind die 30 Zeichen überschritten!"));

        m_settings.editWindowExtra.editorWriteTagFormat = EditorWritesV2;
        panel.applySettings();
        QVERIFY(!counter->isVisible());
        QCOMPARE(child<QPushButton>(panel, "MP3SaveInfoButton")->text(),
                 QStringLiteral("Save [V2]*"));
    }

    // With the fix box ticked, artist to comment stay as typed and disabled across files.
    void fixedFields() {
        m_settings.editWindowExtra.editorWriteTagFormat = EditorWritesV2;
        m_list->selectionModel()->clear();
        TMP3InfoPanel panel(*m_list, m_v1, m_v2, m_genres, m_settings.editWindowExtra, m_prompter,
                            &m_status);
        select(rowOf(m_plain));
        auto *artist = child<QLineEdit>(panel, "EditInterpretView");
        QTest::keyClicks(artist, QStringLiteral("Fest"));
        child<QCheckBox>(panel, "MP3InfoFensterFixTagCheckBox")->setChecked(true);
        QVERIFY(!artist->isEnabled());
        select(rowOf(m_tagged));
        QCOMPARE(artist->text(), QStringLiteral("Fest"));
        QVERIFY(!artist->isEnabled());
        QCOMPARE(child<QLineEdit>(panel, "EditTitelView")->text(), QStringLiteral("Neuer Titel"));
        QCOMPARE(child<QLineEdit>(panel, "EditDateinameView")->text(),
                 QStringLiteral("tagged.mp3"));
    }

    void copyButtons() {
        m_settings.editWindowExtra.editorWriteTagFormat = EditorWritesV2;
        m_settings.editWindowExtra.editorButtonCopyToFilenameAs = 3;
        m_settings.editWindowExtra.editorCopytoFileNameSeparator = QStringLiteral(" _ ");
        m_list->selectionModel()->clear();
        TMP3InfoPanel panel(*m_list, m_v1, m_v2, m_genres, m_settings.editWindowExtra, m_prompter,
                            &m_status);
        select(rowOf(m_tagged));
        auto *name = child<QLineEdit>(panel, "EditDateinameView");
        QTest::mouseClick(child<QPushButton>(panel, "MP3_Copy_TitelToDateiname"), Qt::LeftButton);
        QCOMPARE(name->text(), QStringLiteral("Band _ Neuer Titel.mp3"));
        // Renaming waits for the save.
        QVERIFY(QFileInfo::exists(m_tagged));
        name->setText(QStringLiteral("Vom Namen.mp3"));
        QTest::mouseClick(child<QPushButton>(panel, "MP3_Copy_DateinametoTitel"), Qt::LeftButton);
        QCOMPARE(child<QLineEdit>(panel, "EditTitelView")->text(), QStringLiteral("Vom Namen"));
    }

    void coverPanel() {
        m_list->selectionModel()->clear();
        TCoverPanel cover(*m_list);
        QSignalSpy captions(&cover, &TCoverPanel::coverChanged);
        cover.resize(200, 200);
        cover.show();
        select(rowOf(m_tagged));
        QCOMPARE(cover.shown().caption, QStringLiteral("Cover aus MP3"));
        QCOMPARE(cover.shown().title, QStringLiteral("tagged"));
        QVERIFY(!cover.image().isNull());
        QCOMPARE(cover.image().pixelColor(5, 5), QColor(Qt::red));
        QVERIFY(cover.shown().canWriteToFolder && cover.shown().canErase);
        QVERIFY(!cover.shown().canWriteToMp3);
        QCOMPARE(captions.last().first().toString(), QStringLiteral("Cover aus MP3"));
        // In a tall panel the square picture sits at the top with its name right below.
        cover.resize(200, 700);
        auto *picture = child<QLabel>(cover, "CoverImage");
        auto *title = child<QLabel>(cover, "CoverTitle");
        QCOMPARE(picture->height(), picture->width());
        QVERIFY(picture->y() < 20);
        QVERIFY(title->y() < picture->geometry().bottom() + 20);

        select(rowOf(m_plain));
        QCOMPARE(cover.shown().caption, QStringLiteral("Cover"));
        QCOMPARE(cover.shown().title, QStringLiteral("kein Cover"));
        QVERIFY(cover.image().isNull());

        const QString folderJpg = m_dir.filePath(QStringLiteral("Folder.jpg"));
        QVERIFY(writeAll(folderJpg, EncodedPicture("JPEG", QSize(40, 30), Qt::blue)));
        select(rowOf(m_wav));
        QCOMPARE(cover.shown().caption, QStringLiteral("Cover aus Ordner"));
        QCOMPARE(cover.shown().title, QStringLiteral("klang"));
        QVERIFY(!cover.image().isNull());
        QVERIFY(cover.shown().canWriteToMp3 && !cover.shown().canWriteToFolder);
        // The same folder picture is not read again for the next file of the folder.
        QVERIFY(QFile::remove(folderJpg));
        QVERIFY(writeAll(folderJpg, QByteArray("not a picture")));
        select(rowOf(m_plain));
        QCOMPARE(cover.shown().title, QStringLiteral("klang"));
        QVERIFY(!cover.image().isNull());
        QVERIFY(QFile::remove(folderJpg));

        cover.hide();
        select(rowOf(m_tagged));
        QCOMPARE(cover.shown().caption, QStringLiteral("Cover aus Ordner"));
        cover.show();
        QCOMPARE(cover.shown().caption, QStringLiteral("Cover aus MP3"));

        // A selection without a current row (as restored with the list) has its cover too,
        // and a folder picture written meanwhile shows once the panel forgets the old one.
        m_list->selectionModel()->clear();
        m_list->selectionModel()->select(m_list->model()->index(rowOf(m_plain), 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(cover.selectedRow(), rowOf(m_plain));
        QVERIFY(writeAll(folderJpg, EncodedPicture("JPEG", QSize(40, 30), Qt::blue)));
        cover.forgetFolderPicture();
        cover.followSelection();
        QCOMPARE(cover.shown().caption, QStringLiteral("Cover aus Ordner"));
        QVERIFY(QFile::remove(folderJpg));
    }

    // Rows that move under the panel (dragged) keep the save on the file shown; a changed
    // name renames the file and the field shows the cleaned name.
    void sortedRowsAndRename() {
        m_settings.editWindowExtra.editorWriteTagFormat = EditorWritesV1;
        m_list->selectionModel()->clear();
        TMP3InfoPanel panel(*m_list, m_v1, m_v2, m_genres, m_settings.editWindowExtra, m_prompter,
                            &m_status);
        const int before = rowOf(m_plain);
        select(before);
        QVERIFY(m_list->dragRows({before}, before == 0 ? m_list->rowCount() : 0));
        QVERIFY(rowOf(m_plain) != before);
        QCOMPARE(panel.row(), rowOf(m_plain));

        retype(child<QLineEdit>(panel, "EditTitelView"), QStringLiteral("Sortiert"));
        retype(child<QLineEdit>(panel, "EditDateinameView"), QStringLiteral("neu/name.wav"));
        QTest::mouseClick(child<QPushButton>(panel, "MP3SaveInfoButton"), Qt::LeftButton);
        QVERIFY(m_prompter.errors().isEmpty());
        const QString renamed = m_dir.filePath(QStringLiteral("neu-name.mp3"));
        QVERIFY(!QFileInfo::exists(m_plain));
        QCOMPARE(child<QLineEdit>(panel, "EditDateinameView")->text(),
                 QStringLiteral("neu-name.mp3"));
        QCOMPARE(m_list->fullPath(panel.row()), renamed);
        TID3v1 check;
        QVERIFY(check.ReadFromFile(renamed));
        QCOMPARE(check.title(), QStringLiteral("Sortiert"));
        QVERIFY(check.ReadFromFile(m_tagged));
        QVERIFY(!check.exists());
        QCOMPARE(m_list->rowCount(), 3);
    }
    // The list changes the row shown (renamed, its case changed, moved): the name field
    // follows unless the user typed a name, and a later save keeps the list's name.
    void followsRowChanges_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("fieldAfter");
        QTest::addColumn<QString>("nameAfterSave");
        QTest::newRow("renamed") << "rename" << QString() << "Umbenannt.mp3"
                                 << "Umbenannt.mp3";
        QTest::newRow("case changed") << "case" << QString() << "ERSTES LIED.MP3"
                                      << "ERSTES LIED.MP3";
        QTest::newRow("moved") << "move" << QString() << "erstes lied.mp3"
                               << "erstes lied.mp3";
        QTest::newRow("typed name wins") << "rename"
                                         << "Getippt.mp3"
                                         << "Getippt.mp3"
                                         << "Getippt.mp3";
    }
    void followsRowChanges() {
        QFETCH(QString, change);
        QFETCH(QString, typed);
        QFETCH(QString, fieldAfter);
        QFETCH(QString, nameAfterSave);
        QTemporaryDir dir;
        RecordingPrompter prompter;
        auto list = listOf(dir, {QStringLiteral("erstes lied.mp3")}, prompter);
        QVERIFY(list);
        m_settings.editWindowExtra.editorWriteTagFormat = EditorWritesV2;
        TMP3InfoPanel panel(*list, m_v1, m_v2, m_genres, m_settings.editWindowExtra, prompter,
                            &m_status);
        selectIn(*list, 0);
        auto *name = child<QLineEdit>(panel, "EditDateinameView");
        if (!typed.isEmpty())
            retype(name, typed);

        QTemporaryDir other;
        if (change == QLatin1String("rename"))
            QVERIFY(list->renameRow(0, QStringLiteral("Umbenannt")));
        else if (change == QLatin1String("case"))
            list->changeCaseOfMarked(NameCase::AllBig);
        else
            QVERIFY(list->copyOrMoveMarked(other.path() + QLatin1Char('/'), true));
        QCOMPARE(name->text(), fieldAfter);

        retype(child<QLineEdit>(panel, "EditTitelView"), QStringLiteral("Nach der Aenderung"));
        QTest::mouseClick(child<QPushButton>(panel, "MP3SaveInfoButton"), Qt::LeftButton);
        QCOMPARE(prompter.errors(), QStringList());
        QCOMPARE(list->fileName(0), nameAfterSave);
        QCOMPARE(name->text(), nameAfterSave);
        QCOMPARE(titleOf(list->fullPath(0)), QStringLiteral("Nach der Aenderung"));
        const QString folder = change == QLatin1String("move") ? other.path() : dir.path();
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{nameAfterSave});
    }

    // Unsaved edits and the selection moving, the list emptied or the program closing: Ja
    // saves and goes on, Nein drops the edits and goes on, Abbrechen keeps edits and row.
    void askBeforeLeaving_data() {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("proceeds");
        QTest::addColumn<QString>("titleInFile");
        const QString edited = QStringLiteral("Geaendert");
        for (const char *trigger : {"select", "clear", "close"}) {
            QTest::addRow("%s Ja", trigger) << trigger << 1 << true << edited;
            QTest::addRow("%s Nein", trigger) << trigger << 2 << true << QString();
            QTest::addRow("%s Abbrechen", trigger) << trigger << 3 << false << QString();
        }
    }
    void askBeforeLeaving() {
        QFETCH(QString, trigger);
        QFETCH(int, button);
        QFETCH(bool, proceeds);
        QFETCH(QString, titleInFile);
        QTemporaryDir dir;
        RecordingPrompter prompter;
        auto list = listOf(dir, {QStringLiteral("a.mp3"), QStringLiteral("b.mp3")}, prompter);
        QVERIFY(list);
        const QString a = list->fullPath(0);
        m_settings.editWindowExtra.editorWriteTagFormat = EditorWritesV2;
        TMP3InfoPanel panel(*list, m_v1, m_v2, m_genres, m_settings.editWindowExtra, prompter,
                            &m_status);
        list->setClearGuard([&panel] { return panel.mayLeaveRow(); });
        selectIn(*list, 0);
        auto *title = child<QLineEdit>(panel, "EditTitelView");
        // Nothing typed: nothing asked.
        QVERIFY(panel.mayLeaveRow());
        QCOMPARE(prompter.shown.size(), 0);

        retype(title, QStringLiteral("Geaendert"));
        prompter.messageDlgPLAnswers.enqueue(messageDlgPLResult(button, false));
        if (trigger == QLatin1String("select")) {
            selectIn(*list, 1);
            QTRY_COMPARE(list->markedRows(), QList<int>{proceeds ? 1 : 0});
            QCOMPARE(panel.row(), proceeds ? 1 : 0);
        } else if (trigger == QLatin1String("clear")) {
            QCOMPARE(list->FileListClear(), proceeds);
            QCOMPARE(list->rowCount(), proceeds ? 0 : 2);
            QCOMPARE(panel.row(), proceeds ? -1 : 0);
        } else {
            QCOMPARE(panel.mayLeaveRow(), proceeds);
        }
        QCOMPARE(prompter.texts(RecordingPrompter::Kind::MessageDlgPL),
                 QStringList{QStringLiteral("Die Änderungen am ID3-Tag von \"a.mp3\" speichern?")});
        QCOMPARE(titleOf(a), titleInFile);
        if (!proceeds) {
            QCOMPARE(title->text(), QStringLiteral("Geaendert"));
            QVERIFY(panel.isEnabled());
        }
        // After Ja or Nein the edits are settled; after Abbrechen they are still pending.
        prompter.messageDlgPLAnswers.enqueue(messageDlgPLResult(2, false));
        panel.mayLeaveRow();
        QCOMPARE(prompter.texts(RecordingPrompter::Kind::MessageDlgPL).size(), proceeds ? 1 : 2);
    }

    // An emptied list (cleared, or its last row deleted) leaves both panels empty and the
    // editor disabled.
    void emptiedListEmptiesPanels_data() {
        QTest::addColumn<bool>("clear");
        QTest::newRow("Liste löschen") << true;
        QTest::newRow("last row deleted") << false;
    }
    void emptiedListEmptiesPanels() {
        QFETCH(bool, clear);
        QTemporaryDir dir;
        RecordingPrompter prompter;
        auto list = listOf(dir, {QStringLiteral("einzig.mp3")}, prompter);
        QVERIFY(list);
        QVERIFY(writeAll(dir.filePath(QStringLiteral("Folder.jpg")),
                         EncodedPicture("JPEG", QSize(40, 30), Qt::green)));
        TMP3InfoPanel panel(*list, m_v1, m_v2, m_genres, m_settings.editWindowExtra, prompter,
                            &m_status);
        TCoverPanel cover(*list);
        cover.show();
        selectIn(*list, 0);
        QVERIFY(panel.isEnabled());
        QCOMPARE(child<QLineEdit>(panel, "EditDateinameView")->text(),
                 QStringLiteral("einzig.mp3"));
        QCOMPARE(cover.shown().caption, QStringLiteral("Cover aus Ordner"));

        if (clear)
            QVERIFY(list->FileListClear());
        else
            list->removeMarked();
        QCOMPARE(list->rowCount(), 0);
        QVERIFY(!panel.isEnabled());
        QCOMPARE(panel.row(), -1);
        for (QLineEdit *edit : panel.findChildren<QLineEdit *>()) {
            if (edit->objectName() == QLatin1String("EditTagVersionView"))
                QCOMPARE(edit->text(), QStringLiteral("<Kein ID3-Tag>"));
            else if (edit->objectName() != QLatin1String("MP3Edit_EncodePathEdit"))
                QVERIFY2(edit->text().isEmpty(), qPrintable(edit->objectName()));
        }
        QCOMPARE(cover.shown().caption, QStringLiteral("Cover"));
        QVERIFY(cover.image().isNull());
        QCOMPARE(prompter.shown.size(), 0);
    }
};

QTEST_MAIN(TestTagEditorPanel)
#include "tst_tageditorpanel.moc"
