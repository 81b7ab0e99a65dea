#include "core/folderfavorites.h"
#include "core/folderrequest.h"
#include "core/ordnerverwaltung.h"
#include "core/ui/filterset.h"
#include "core/ui/ordnermain.h"
#include "core/ui/progressbreakdlg.h"
#include "core/ui/soundtypselect.h"
#include "outside/uservaluestore.h"
#include "support/recordingprompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

namespace {
class Rows final : public TFilterRowSource {
public:
    QList<QStringList> rows;
    QSet<int> marks;
    int rowCount() const override { return int(rows.size()); }
    QString columnText(int row, int column) const override { return rows[row].value(column); }
    void setMarked(int row, bool marked) override {
        if (marked)
            marks.insert(row);
    }
    void clearMarks() override { marks.clear(); }
};
} // namespace

class TestFolderDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void okRules_data();
    void okRules();
    void startFolder();
    void pickInSeveralFoldersMode();
    void newSubFolder_data();
    void newSubFolder();
    void favoriteChoice_data();
    void favoriteChoice();
    void favoritesKeptAcrossRuns();
    void dialogModes_data();
    void dialogModes();
    void dialogFavoriteWithSemicolon();
    void treeAndFieldFollowEachOther();
    void kindPopupApplyEnabling();
    void markingDialog();
    void searchWindowScansAndCancels();

private:
    QString path(const QString &relative) const { return m_dir->path() + "/" + relative; }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestFolderDialogs::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir().mkpath(path("a/sub")));
    QVERIFY(QDir().mkpath(path("b")));
    UserValueStore store; // HOME is shared by the cases of this program
    store.remove(TFolderFavorites::storeName());
    store.sync();
}

void TestFolderDialogs::okRules_data() {
    QTest::addColumn<QString>("field"); // "@" stands for the temporary folder
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QString>("created"); // a folder that must exist afterwards
    QTest::newRow("existing folder gets a slash")
        << "@/a" << QList<bool>{} << true << "@/a/" << QStringList{} << QStringList{} << "";
    QTest::newRow("several folders") << "@/a;@/b/" << QList<bool>{} << true << "@/a;@/b/"
                                     << QStringList{} << QStringList{} << "";
    QTest::newRow("missing folder created on Yes")
        << "@/new/deep" << QList<bool>{true} << true << "@/new/deep/"
        << QStringList{"Ordner @/new/deep existiert nicht! Soll er jetzt angelegt werden?"}
        << QStringList{} << "@/new/deep";
    QTest::newRow("missing folder refused on No")
        << "@/new" << QList<bool>{false} << false << ""
        << QStringList{"Ordner @/new existiert nicht! Soll er jetzt angelegt werden?"}
        << QStringList{"Ordner \"@/new\" wurde nicht gefunden!"} << "";
    QTest::newRow("several folders are not offered for creation")
        << "@/a;@/gone" << QList<bool>{} << false << "" << QStringList{}
        << QStringList{"Ordner \"@/gone\" wurde nicht gefunden!"} << "";
    QTest::newRow("folder that cannot be made")
        << "@/a/file.txt/x" << QList<bool>{true} << false << ""
        << QStringList{"Ordner @/a/file.txt/x existiert nicht! Soll er jetzt angelegt werden?"}
        << QStringList{"Ordner \"@/a/file.txt/x\" kann nicht erzeugt werden!"} << "";
    QTest::newRow("relative text is not taken")
        << "music" << QList<bool>{} << false << "" << QStringList{}
        << QStringList{"Ordner \"music\" wurde nicht "
                       "gefunden!"}
        << "";
}

void TestFolderDialogs::okRules() {
    QFETCH(QString, field);
    QFETCH(QList<bool>, answers);
    QFETCH(bool, accepted);
    QFETCH(QString, result);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, errors);
    QFETCH(QString, created);
    const QString root = m_dir->path();
    auto fill = [&](QString s) { return s.replace(QLatin1Char('@'), root); };
    QFile file(path("a/file.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    RecordingPrompter prompter;
    for (bool a : answers)
        prompter.yesNoAnswers.enqueue(a);
    QString got;
    QCOMPARE(OrdnerAccept(fill(field), prompter, got), accepted);
    QCOMPARE(got, fill(result));
    QStringList q, e;
    for (const QString &s : questions)
        q << fill(s);
    for (const QString &s : errors)
        e << fill(s);
    QCOMPARE(prompter.questions(), q);
    QCOMPARE(prompter.errors(), e);
    if (!created.isEmpty())
        QVERIFY(QFileInfo(fill(created)).isDir());
    if (!accepted)
        QVERIFY(!QFileInfo::exists(path("new")));
}

void TestFolderDialogs::startFolder() {
    const QString docs = path("b/");
    QCOMPARE(OrdnerStartFolder(path("b") + ";" + path("a/sub"), docs), path("a/sub/"));
    QCOMPARE(OrdnerStartFolder(path("a") + ";" + path("gone"), docs), docs);
    QCOMPARE(OrdnerStartFolder(QString(), docs), docs);
    QCOMPARE(OrdnerDialogTitle(QString()), QStringLiteral("Ordner suchen..."));
    QCOMPARE(OrdnerDialogTitle(QStringLiteral("Suchen nach \"WAV\" Dateien.")),
             QStringLiteral("Suchen nach \"WAV\" Dateien."));
}

void TestFolderDialogs::pickInSeveralFoldersMode() {
    QCOMPARE(OrdnerFieldWithPick("/x/;/y/", "/z", TOrdnerMode{1}), QStringLiteral("/z/"));
    QCOMPARE(OrdnerFieldWithPick("/x/;/y/", "/z", TOrdnerMode{3}), QStringLiteral("/x/;/z/"));
    QCOMPARE(OrdnerFieldWithPick("/x/;", "/z/", TOrdnerMode{3}), QStringLiteral("/x/;/z/"));
    QCOMPARE(OrdnerFieldWithPick("/x/", "/z", TOrdnerMode{3}), QStringLiteral("/z/"));
}

void TestFolderDialogs::newSubFolder_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("made");
    QTest::newRow("plain name") << "Neu" << true;
    QTest::newRow("existing name") << "sub" << false;
    QTest::newRow("slash would leave the folder") << "../escape" << false;
    QTest::newRow("dot-dot") << ".." << false;
}

void TestFolderDialogs::newSubFolder() {
    QFETCH(QString, name);
    QFETCH(bool, made);
    RecordingPrompter prompter;
    const QString got = OrdnerCreateSub(path("a"), name, prompter);
    QCOMPARE(got, made ? path("a/" + name + "/") : QString());
    if (made) {
        QVERIFY(QFileInfo(got).isDir());
        QVERIFY(prompter.shown.isEmpty());
    } else {
        QCOMPARE(prompter.errors(),
                 QStringList{"Ordner \"" + path("a/" + name) + "\" kann nicht erzeugt werden!"});
    }
    QVERIFY(!QFileInfo::exists(path("escape")));
}

void TestFolderDialogs::favoriteChoice_data() {
    QTest::addColumn<QString>("favorite");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("error");
    QTest::newRow("one folder") << "@/a/" << 1 << "";
    QTest::newRow("several in mode 3") << "@/a;@/b" << 3 << "";
    for (int mode : {1, 2, 4, 5})
        QTest::addRow("several in mode %d", mode)
            << "@/a;@/b" << mode
            << "In dieser Ordnerauswahl ist ein mehrfach angabe von Ordern nicht erlaubt!";
    QTest::newRow("missing folder") << "@/gone/" << 2 << "Ordner \"@/gone/\" wurde nicht gefunden!";
    QTest::newRow("missing one of several")
        << "@/a;@/gone" << 3 << "Ordner \"@/gone\" wurde nicht gefunden!";
}

void TestFolderDialogs::favoriteChoice() {
    QFETCH(QString, favorite);
    QFETCH(int, mode);
    QFETCH(QString, error);
    const QString root = m_dir->path();
    favorite.replace('@', root);
    error.replace('@', root);
    RecordingPrompter prompter;
    QCOMPARE(OrdnerFavoriteUsable(favorite, TOrdnerMode{mode}, prompter), error.isEmpty());
    QCOMPARE(prompter.errors(), error.isEmpty() ? QStringList{} : QStringList{error});
}

void TestFolderDialogs::favoritesKeptAcrossRuns() {
    {
        UserValueStore store;
        TFolderFavorites favorites;
        favorites.load(store);
        QVERIFY(favorites.entries().isEmpty());
        for (int i = 0; i < 105; ++i)
            QVERIFY(favorites.add(QStringLiteral("/f%1/").arg(i)));
        QVERIFY(!favorites.add(QStringLiteral("  ")));
        QVERIFY(favorites.add(QStringLiteral("/f50/"))); // again: moves to the front
        QCOMPARE(favorites.entries().size(), TFolderFavorites::MaxCount);
        QCOMPARE(favorites.entries().first(), QStringLiteral("/f50/"));
        QCOMPARE(favorites.entries().last(), QStringLiteral("/f5/"));
        favorites.removeAt({0, 1, 1});
        QCOMPARE(favorites.entries().first(), QStringLiteral("/f103/"));
        favorites.save(store);
    }
    UserValueStore store;
    QCOMPARE(store.value(TFolderFavorites::storeName()).toStringList().size(), 98);
    TFolderFavorites again;
    again.load(store);
    QCOMPARE(again.entries().size(), 98);
    QCOMPARE(again.entries().first(), QStringLiteral("/f103/"));
    QVERIFY(!again.entries().contains(QStringLiteral("/f50/")));
}

void TestFolderDialogs::dialogModes_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("subFolders");
    QTest::addColumn<bool>("newFolder");
    QTest::addColumn<bool>("semicolon");
    QTest::newRow("1") << 1 << true << false << false << false;
    QTest::newRow("2") << 2 << true << true << false << false;
    QTest::newRow("3") << 3 << false << true << false << true;
    QTest::newRow("4") << 4 << true << false << true << false;
    QTest::newRow("5") << 5 << false << false << true << false;
}

void TestFolderDialogs::dialogModes() {
    QFETCH(int, mode);
    QFETCH(bool, readOnly);
    QFETCH(bool, subFolders);
    QFETCH(bool, newFolder);
    QFETCH(bool, semicolon);
    RecordingPrompter prompter;
    TOrdnerMain dialog({QString(), path("a"), mode, path("b/"), false}, prompter, nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Ordner suchen..."));
    QCOMPARE(dialog.pathField()->text(), path("a/"));
    QCOMPARE(dialog.pathField()->isReadOnly(), readOnly);
    QCOMPARE(dialog.subFolderBox()->isVisibleTo(&dialog), subFolders);
    QCOMPARE(dialog.newFolderButton()->isVisibleTo(&dialog), newFolder);
    QCOMPARE(dialog.semicolonButton()->isVisibleTo(&dialog), semicolon);
    QVERIFY(!dialog.subFolderBox()->isChecked());
    dialog.pickFolder(path("a/sub"));
    QVERIFY(dialog.okClick());
    QCOMPARE(dialog.result(), path("a/sub/"));
}

void TestFolderDialogs::dialogFavoriteWithSemicolon() {
    RecordingPrompter prompter;
    UserValueStore store;
    TOrdnerMain first({QStringLiteral("Titel"), path("a"), 3, path("b/"), true}, prompter, &store);
    QCOMPARE(first.windowTitle(), QStringLiteral("Titel"));
    first.semicolonButton()->click();
    first.pickFolder(path("b"));
    QCOMPARE(first.pathField()->text(), path("a/") + ";" + path("b/"));
    first.addFavorite();
    QCOMPARE(first.favoritesBox()->count(), 1);

    // a later dialog in a one-folder mode refuses the stored favourite and keeps its field
    TOrdnerMain second({QString(), path("a/sub"), 1, path("b/"), true}, prompter, &store);
    QCOMPARE(second.favorites().entries(), QStringList{path("a/") + ";" + path("b/")});
    second.chooseFavorite(second.favoritesBox()->itemText(0));
    QCOMPARE(prompter.errors(),
             QStringList{"In dieser Ordnerauswahl ist ein mehrfach angabe von Ordern nicht "
                         "erlaubt!"});
    QCOMPARE(second.pathField()->text(), path("a/sub/"));
    second.removeFavorites({0});
    QVERIFY(UserValueStore().value(TFolderFavorites::storeName()).toStringList().isEmpty());

    // the function handed to the main window: Abbrechen gives nothing, the switch stays
    TOrdnerVerwaltung folders;
    folders.documentsFolder = path("b/");
    bool subSwitch = true;
    auto dialog = MakeOrdnerMainDialog(nullptr, prompter, folders, &subSwitch, &store);
    QTimer::singleShot(0, [] {
        if (auto *d = qobject_cast<TOrdnerMain *>(QApplication::activeModalWidget())) {
            d->subFolderBox()->setChecked(false);
            d->findChild<QPushButton *>(QStringLiteral("btn_Cancel"))->click();
        }
    });
    QCOMPARE(dialog(path("a"), QString(), 2), QString());
    QVERIFY(subSwitch);
    QTimer::singleShot(0, [] {
        if (auto *d = qobject_cast<TOrdnerMain *>(QApplication::activeModalWidget())) {
            d->subFolderBox()->setChecked(false);
            d->findChild<QPushButton *>(QStringLiteral("btn_OK"))->click();
        }
    });
    QCOMPARE(dialog(path("a"), QString(), 2), path("a/"));
    QVERIFY(!subSwitch);
}

// The tree opens at the start folder, in view; moving through it by keyboard writes the
// field (and so what OK returns); typing an existing folder moves the tree there.
void TestFolderDialogs::treeAndFieldFollowEachOther() {
    for (int i = 0; i < 80; ++i)
        QVERIFY(QDir().mkpath(path(QStringLiteral("viele/o%1").arg(i, 2, 10, QLatin1Char('0')))));
    RecordingPrompter prompter;
    TOrdnerMain dialog({QString(), path("viele/o40"), 3, path("b/"), true}, prompter, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *tree = dialog.findChild<QTreeView *>(QStringLiteral("tv_Ordner"));
    QVERIFY(tree);
    auto *model = qobject_cast<QFileSystemModel *>(tree->model());
    QVERIFY(model);
    QCOMPARE(model->filePath(tree->currentIndex()), path("viele/o40"));
    QTRY_COMPARE(model->rowCount(tree->currentIndex().parent()), 80);
    // The model sorts the listed folders a moment after they arrive.
    QTRY_COMPARE(tree->indexBelow(tree->currentIndex()).data().toString(), QString("o41"));
    QTRY_VERIFY(tree->viewport()->rect().contains(tree->visualRect(tree->currentIndex()).center()));

    QTest::keyClick(tree, Qt::Key_Down);
    QCOMPARE(model->filePath(tree->currentIndex()), path("viele/o41"));
    QCOMPARE(dialog.pathField()->text(), path("viele/o41/"));
    QTest::keyClick(tree, Qt::Key_Up);
    QTest::keyClick(tree, Qt::Key_Up);
    QCOMPARE(dialog.pathField()->text(), path("viele/o39/"));
    QVERIFY(dialog.okClick());
    QCOMPARE(dialog.result(), path("viele/o39/"));

    dialog.pathField()->clear();
    QTest::keyClicks(dialog.pathField(), path("a/sub"));
    QCOMPARE(model->filePath(tree->currentIndex()), path("a/sub"));
    QCOMPARE(dialog.pathField()->text(), path("a/sub")); // the typed text stays as typed
    QVERIFY(dialog.okClick());
    QCOMPARE(dialog.result(), path("a/sub/"));
}

void TestFolderDialogs::kindPopupApplyEnabling() {
    TSoundTypSelection selection;
    TSoundTypSelectForm form(selection);
    QPushButton *apply = form.applyButton();
    QVERIFY(apply->isEnabled()); // all on at start
    form.findChild<QPushButton *>(QStringLiteral("btn_None"))->click();
    QVERIFY(!apply->isEnabled());
    form.kindBox(5)->setChecked(true);
    QVERIFY(apply->isEnabled());
    form.kindBox(5)->setChecked(false);
    QVERIFY(!apply->isEnabled());
    form.kindBox(1)->setChecked(true);
    form.kindBox(5)->setChecked(true);
    apply->click();
    QCOMPARE(form.resultText(), QStringLiteral("MP3, MP4, M4A"));
    QCOMPARE(form.result(), int(QDialog::Accepted));

    // the choice is remembered for the next pop-up, which a cancel leaves alone
    QTimer::singleShot(0, [] {
        if (auto *f = qobject_cast<TSoundTypSelectForm *>(QApplication::activeModalWidget())) {
            QVERIFY(!f->kindBox(0)->isChecked());
            QVERIFY(f->kindBox(1)->isChecked());
            f->findChild<QPushButton *>(QStringLiteral("btn_Cancel"))->click();
        }
    });
    QCOMPARE(SoundTypFormShow(QPoint(10, 10), nullptr, selection), QString());
    QCOMPARE(selection.names, (QStringList{"MP3", "MP4", "M4A"}));
}

void TestFolderDialogs::markingDialog() {
    Rows rows;
    rows.rows = {{"/m/", "Live at Home.mp3"}, {"/m/", "Oliver.mp3"}};
    TFilterSetMemory memory;
    RecordingPrompter prompter;
    TFilterSet dialog(rows, memory, prompter);
    QVERIFY(dialog.markButton()->isEnabled()); // "File" ticked at start
    dialog.columnBox(1)->setChecked(false);
    QVERIFY(!dialog.markButton()->isEnabled());
    QVERIFY(!dialog.searchField()->isEnabled());
    dialog.columnBox(1)->setChecked(true);
    dialog.searchField()->setEditText(QStringLiteral("live"));
    dialog.wholeWordsBox()->setChecked(true);
    dialog.invertBox()->setChecked(true);
    dialog.markButton()->click();
    QCOMPARE(rows.marks, QSet<int>{1});
    QCOMPARE(memory.history, QStringList{"live"});
    QVERIFY(memory.request.invert);

    TFilterSet again(rows, memory, prompter); // remembers the run's texts and switches
    QCOMPARE(again.searchField()->count(), 1);
    QCOMPARE(again.searchField()->currentText(), QStringLiteral("live"));
    QVERIFY(again.wholeWordsBox()->isChecked());
    again.searchField()->setEditText(QStringLiteral("nichts"));
    again.invertBox()->setChecked(false);
    again.markButton()->click();
    QCOMPARE(again.markedCount(), 0);
    QCOMPARE(prompter.infos(), QStringList{"Keine Dateien die diese Bedingung erfüllen gefunden!"});
    QCOMPARE(again.searchField()->count(), 2);
}

void TestFolderDialogs::searchWindowScansAndCancels() {
    for (const char *name : {"a/one.wav", "a/two.aiff", "a/sub/three.MP3", "b/four.mp3"}) {
        QFile f(path(QString::fromLatin1(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    bool subSwitch = true;
    auto scan = MakeSoundFolderScanner(nullptr, &subSwitch);
    bool cancelled = true;
    QCOMPARE(scan(path("a") + ";" + path("b"), {WavFile, Mp3File}, cancelled),
             (QStringList{path("a/one.wav"), path("a/sub/three.MP3"), path("b/four.mp3")}));
    QVERIFY(!cancelled);
    subSwitch = false;
    QCOMPARE(scan(path("a"), {WavFile, Mp3File}, cancelled), QStringList{path("a/one.wav")});

    TProgressBreakDlg dialog;
    dialog.setKindNames({"MP3"});
    QStringList list{"kept"};
    QVERIFY(dialog.RecursivSuchen(path("a"), QStringLiteral("four.mp3"), list) == true);
    QCOMPARE(list, QStringList{"kept"}); // the override replaces the kinds
    QVERIFY(dialog.RecursivSuchen(path("b"), QStringLiteral("four.mp3"), list));
    QCOMPARE(list, (QStringList{"kept", path("b/four.mp3")}));

    // "Abbruch" while the worker runs: the walk here only ends through the flag, so the
    // window must hand the flag over and wait for the worker before it returns.
    std::atomic_bool workerSawCancel{false};
    dialog.setScanRunner([&workerSawCancel](const FolderScanRequest &request,
                                            const std::atomic_bool *cancel,
                                            const FolderScanProgress &progress) {
        FolderScanResult partial;
        partial.found << request.startFolders + QStringLiteral("first.mp3");
        progress.fileFound(partial.found.first()); // the window clicks on this
        while (!*cancel)
            QThread::msleep(1);
        workerSawCancel = true;
        return partial;
    });
    auto *pathLabel = dialog.findChild<QLabel *>(QStringLiteral("lbl_Path"));
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
        if (!pathLabel->text().isEmpty() && dialog.breakButton()->isEnabled())
            dialog.breakButton()->click();
    });
    poll.start(1);
    QStringList partial;
    QVERIFY(!dialog.RecursivSuchen(path("c/"), QString(), partial));
    QVERIFY(workerSawCancel);
    QVERIFY(dialog.cancelled());
    QCOMPARE(partial, QStringList{path("c/first.mp3")});
}

QTEST_MAIN(TestFolderDialogs)
#include "tst_folderdialogs.moc"
