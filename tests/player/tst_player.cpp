/*
 * Checks the choice of the next song and the display texts through free functions, then drives a
 * TPlayer whose sound goes to the file of SDL's disk driver. Rig builds the player with its list,
 * output, flags, settings and prompter. Tests that play sound first bring up the output, then call
 * the player's commands, let its timer run in waitStopped, and compare the disk file with PCM
 * decoded from the same songs. SDL_DISKAUDIOFILE has to be set before the program starts.
 */
#include "core/basserrortext.h"
#include "core/ordnerverwaltung.h"
#include "core/settingsrecord.h"
#include "outside/audiodecoder.h"
#include "outside/audiooutput.h"
#include "outside/cddisc.h"
#include "player/player.h"
#include "player/playerlist.h"
#include "player/playertext.h"
#include "player/songchange.h"
#include "support/audiofixtures.h"
#include "support/cdimagefixtures.h"
#include "support/recordingprompter.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A list of paths with one current row, as the window's file list offers it.
class PathList final : public PlayerList {
public:
    QStringList paths;
    int selected = -1;
    bool cd = false;

    int rowCount() const override { return int(paths.size()); }
    // A selection beyond the end counts as none, so a test may shorten the paths without also
    // correcting the selected row.
    int selectedRow() const override { return selected < rowCount() ? selected : -1; }
    void selectRow(int row) override {
        // A row outside the list is ignored and the old selection stays.
        if (row >= 0 && row < rowCount())
            selected = row;
    }
    QString fullPath(int row) const override { return paths.value(row); }
    SoundKind kind(int row) const override {
        return paths.value(row).endsWith(QLatin1String(".mp3")) ? Mp3File : WavFile;
    }
    // Column 1 gives the file name, the others a marker such as "c6", so that an expected text
    // shows which column went where.
    QString columnText(int row, int column) const override {
        return column == 1 ? QFileInfo(paths.value(row)).fileName()
                           : QStringLiteral("c%1").arg(column);
    }
    bool cdMode() const override { return cd; }
};

// The paths have no files behind them, so these lists suit only tests that open no song.
PathList listOf(int rows) {
    PathList list;
    for (int i = 0; i < rows; ++i)
        list.paths << QStringLiteral("/music/song%1.wav").arg(i);
    return list;
}

// Draws the given numbers in turn.
RandomBelow sequence(QList<int> numbers) {
    // The numbers sit behind a shared pointer, so copies of the lambda use up one common list
    // instead of each starting over. A number is taken modulo the bound: 2 with bound 3 gives 2,
    // with bound 2 it gives 0. The bound must not be 0 while numbers remain; once they are used up
    // the answer is 0.
    auto shared = std::make_shared<QList<int>>(std::move(numbers));
    return [shared](int bound) { return shared->isEmpty() ? 0 : shared->takeFirst() % bound; };
}

QByteArray diskFile() {
    QFile file(qEnvironmentVariable("SDL_DISKAUDIOFILE"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads the whole song in one go. A file that cannot be opened gives an empty array, which callers
// have to tell from real PCM themselves.
QByteArray pcmOf(const QString &path) {
    int error = 0;
    auto decoder = AudioDecoder::open(path, &error);
    return decoder ? decoder->read(decoder->lengthBytes()) : QByteArray();
}

} // namespace

class TestPlayer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void songChange_data();
    void songChange();
    void randomPassesPlayEveryRowOnce();
    void rowsAddedWhilePlayingCountAsUnplayed();
    void texts();
    void endOfList_data();
    void endOfList();
    void playPauseSeekAndNext();
    void gaplessHandOver();
    void vanishedAndDamagedFiles();
    void emptyListAndNoDevice();
    void deviceLostWhilePlaying();
    void cdTrackFromImage();

private:
    // The player is declared last and therefore destroyed first, while the objects it was given
    // still exist. Tests change the list, flags and options after construction and expect the
    // player to notice.
    struct Rig {
        PathList list;
        AudioOutput output;
        TProgramFlags flags;
        TSettingsRecord settings;
        RecordingPrompter prompter;
        std::unique_ptr<TPlayer> player;
        Rig() {
            // Set by hand and independent of the output itself, which each test that needs sound
            // has to initialise and start.
            flags.soundOutputAvailable = true;
            player = std::make_unique<TPlayer>(
                TPlayer::Context{list, output, flags, settings.options, prompter});
        }
    };
    // Waiting runs the event loop, which the player's timer needs to tick at all. The result is
    // false if the player is still busy after 30 s, so callers wrap it in QVERIFY.
    bool waitStopped(TPlayer &player) {
        // Idle once the timer has run over the end of the list.
        return QTest::qWaitFor(
            [&player] {
                return !player.timerActive() && player.status() == TPlayer::Status::Stopped;
            },
            30000);
    }

    QTemporaryDir m_dir;
    QString m_long, m_quiet, m_otherRate;
};

void TestPlayer::initTestCase() {
    QVERIFY(m_dir.isValid());
    QVERIFY(!qEnvironmentVariable("SDL_DISKAUDIOFILE").isEmpty());
    // The disk driver paces its writes (40 ms per block of 4096 frames, about twice real
    // time), so a song is still playing when the test looks at it right after the start.
    qputenv("SDL_DISKAUDIODELAY", "40");
    // Two files of one format (the second one quieter, so their PCM differs) and one of
    // another rate.
    m_long = m_dir.filePath("long.wav");
    m_quiet = m_dir.filePath("quiet.wav");
    m_otherRate = m_dir.filePath("other.wav");
    // The first song is long enough to be paused and sought in while the paced driver is still
    // writing it.
    QVERIFY(AudioFixtures::makeSine(m_long, {"-ac", "2"}, 3.5));
    QVERIFY(AudioFixtures::makeSine(m_quiet, {"-ac", "2", "-af", "volume=0.3"}, 0.6));
    QVERIFY(AudioFixtures::makeSine(m_otherRate, {"-ac", "2"}, 0.6, 22050));
}

// The played rows are marked before the choice, and the draws are the numbers the random source
// hands out. Row and play are the expected answer; a row can be named although nothing is to be
// played.
void TestPlayer::songChange_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("random");
    QTest::addColumn<bool>("repeat");
    QTest::addColumn<bool>("shutdown");
    QTest::addColumn<QList<int>>("played");
    QTest::addColumn<QList<int>>("draws");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("play");

    const QList<int> none;
    QTest::newRow("next in the middle")
        << 3 << 1 << false << false << false << none << none << 1 << true;
    // With 3 rows, target 3 lies just past the end: the answer goes back to row 0, and only repeat
    // turns that into playing.
    QTest::newRow("next on last row stops")
        << 3 << 3 << false << false << false << none << none << 0 << false;
    QTest::newRow("next on last row with repeat")
        << 3 << 3 << false << true << false << none << none << 0 << true;
    QTest::newRow("previous on row 0 wraps")
        << 3 << -1 << false << false << false << none << none << 2 << true;
    QTest::newRow("shutdown stops even with repeat")
        << 3 << 3 << false << true << true << none << none << 0 << false;
    // Row 2 is already marked, so although the draws begin with 2 twice, row 0 has to come out.
    QTest::newRow("random skips played rows")
        << 3 << 1 << true << false << false << QList<int>{2} << QList<int>{2, 2, 0} << 0 << true;
    // All rows are played and repeat is off: row 1 is still named, from the draw 1, but it must
    // not start. The next two rows differ only in repeat and shutdown, and shutdown wins over
    // repeat.
    QTest::newRow("random without repeat stops")
        << 3 << 1 << true << false << false << QList<int>{0, 1, 2} << QList<int>{1} << 1 << false;
    QTest::newRow("random with repeat starts a pass")
        << 3 << 1 << true << true << false << QList<int>{0, 1, 2} << QList<int>{1} << 1 << true;
    QTest::newRow("random repeat and shutdown stops")
        << 3 << 1 << true << true << true << QList<int>{0, 1, 2} << QList<int>{1} << 1 << false;
    // Without rows there is nothing to select, which is told by row -1, even with repeat on.
    QTest::newRow("empty list") << 0 << 0 << false << true << false << none << none << -1 << false;
}

void TestPlayer::songChange() {
    QFETCH(int, rows);
    QFETCH(int, target);
    QFETCH(bool, random);
    QFETCH(bool, repeat);
    QFETCH(bool, shutdown);
    QFETCH(QList<int>, played);
    QFETCH(QList<int>, draws);
    PathList list = listOf(rows);
    PlayedRows flags;
    for (int row : played)
        flags.markPlayed(list, row);
    const SongChoice choice =
        chooseSong(target, list, flags, {random, repeat, shutdown}, sequence(draws));
    QTEST(choice.row, "row");
    QTEST(choice.play, "play");
    // chooseSong marks the row it picks at random by itself; without that, a later draw could give
    // the same row again in the same pass.
    if (random && choice.row >= 0)
        QVERIFY(flags.isPlayed(list, choice.row));
}

void TestPlayer::randomPassesPlayEveryRowOnce() {
    PathList list = listOf(7);
    PlayedRows flags;
    // The fixed seed makes a failure repeatable.
    QRandomGenerator generator(4711);
    const RandomBelow random = [&generator](int bound) { return int(generator.bounded(bound)); };
    for (int pass = 0; pass < 3; ++pass) {
        QSet<int> rows;
        for (int i = 0; i < 7; ++i) {
            const SongChoice choice = chooseSong(0, list, flags, {true, true, false}, random);
            QVERIFY(choice.play);
            // A new pass is reported at the first song of the second and third pass only; the
            // first pass begins with nothing played and so has no earlier one to end.
            QCOMPARE(choice.newPass, pass > 0 && i == 0);
            rows.insert(choice.row);
        }
        // Seven draws giving seven different rows means that no row was repeated or left out.
        QCOMPARE(rows.size(), 7);
    }
}

void TestPlayer::rowsAddedWhilePlayingCountAsUnplayed() {
    PathList list = listOf(2);
    PlayedRows flags;
    flags.markPlayed(list, 0);
    flags.markPlayed(list, 1);
    // A row added in front and the rows re-sorted: the new row alone is left to play.
    list.paths.prepend(QStringLiteral("/music/new.wav"));
    // The list now reads song1.wav, song0.wav, new.wav, so the unplayed file is found in row 2.
    std::reverse(list.paths.begin(), list.paths.end());
    const SongChoice added = chooseSong(0, list, flags, {true, false, false}, sequence({0, 1, 2}));
    QCOMPARE(list.fullPath(added.row), QStringLiteral("/music/new.wav"));
    QVERIFY(added.play);
    // The choice above has marked the new row as well, so with repeat off nothing is left.
    QVERIFY(!chooseSong(0, list, flags, {true, false, false}, sequence({0})).play);
}

void TestPlayer::texts() {
    QCOMPARE(PlayTimeText(0), QStringLiteral("00:00:00"));
    // 3600 + 120 + 5.9 seconds: the fraction is cut off, not rounded up to 6.
    QCOMPARE(PlayTimeText(3725.9), QStringLiteral("01:02:05"));
    QCOMPARE(SliderLeftFor(500, 0, 1000), 1 + 50000 * 1000 / 100); // length 0 counts as 1
    // A quarter of the length on a span of 1000 is 250, and the slider's left edge is offset by 1.
    QCOMPARE(SliderLeftFor(250, 1000, 1000), 251);
    // Half of the span, 500 of 1000, means half of 176400 bytes.
    QCOMPARE(SeekBytesFor(500, 176400, 1000), qint64(88200));
    PathList list = listOf(2);
    // The markers show the order in which the columns are used, 6, 2, 3, 4, 5, and the playlist's
    // path is reduced to its file name.
    QCOMPARE(TrayPlayInfoText(list, 1, QStringLiteral("00:01:02"), QStringLiteral("/p/Rock.zvt")),
             QStringLiteral("<B>Datei: song1.wav</B><BR>Länge: c6 min.<BR>Size: c2 kB<BR>Bitrate: "
                            "c3<BR>Sampelrate: c4 Hz<BR>Mode: c5<BR>Playposition: 00:01:02<BR>"
                            "<I>Playliste: Rock.zvt</I>"));
    QVERIFY(TrayPlayInfoText(list, -1, {}, {}).isEmpty());
}

void TestPlayer::endOfList_data() {
    QTest::addColumn<bool>("arguments");
    QTest::addColumn<int>("quitChoice");
    QTest::addColumn<bool>("shutdown");
    QTest::addColumn<bool>("closes");
    QTest::newRow("no arguments") << false << 0 << false << false;
    QTest::newRow("no arguments, shutdown after last") << false << 0 << true << true;
    // Started with arguments, the program closes for choices 0 and 2 and stays open for 1 and 3.
    // Without arguments the choice has no say, as the first row shows with choice 0.
    for (int choice = 0; choice < 4; ++choice)
        QTest::addRow("arguments, choice %d", choice)
            << true << choice << false << (choice == 0 || choice == 2);
}

void TestPlayer::endOfList() {
    QFETCH(bool, arguments);
    QFETCH(int, quitChoice);
    QFETCH(bool, shutdown);
    Rig rig;
    rig.list = listOf(2);
    // Row 1 is the last of the two, so the next command runs over the end and never has to open
    // one of the missing files.
    rig.list.selected = 1;
    rig.settings.options.quitAfterRunoverShell = quitChoice;
    rig.settings.options.shutDownAfterLastSong = shutdown;
    rig.player->setStartedWithArguments(arguments);
    QSignalSpy close(rig.player.get(), &TPlayer::closeRequested);
    rig.player->PlayerNextExecute(); // past the last row
    QTEST(close.count() == 1, "closes");
    // The player only leaves a request in the flags and asks for closing by a signal; acting on
    // either is up to others.
    QCOMPARE(rig.flags.shutdownAfterJobRequested, shutdown);
    QCOMPARE(rig.player->status(), TPlayer::Status::Stopped);
    QVERIFY(rig.prompter.shown.isEmpty());
}

void TestPlayer::playPauseSeekAndNext() {
    Rig rig;
    QVERIFY(rig.output.init(-1) && rig.output.start());
    rig.list.paths = {m_long, m_otherRate};
    rig.player->setPlayMode(true);
    rig.player->PlayerPlayExecute();
    QCOMPARE(rig.list.selected, 0);
    QCOMPARE(rig.player->status(), TPlayer::Status::Playing);
    QCOMPARE(rig.player->windowTitle(), QStringLiteral("Zelvanore - long.wav"));
    QVERIFY(rig.player->buttons().stop && !rig.player->buttons().play);

    rig.player->PlayerPauseExecute();
    QCOMPARE(rig.player->status(), TPlayer::Status::Paused);
    QVERIFY(rig.player->buttons().pauseChecked);
    // Taken after the pause, so that any movement during the wait below shows up as a difference.
    const qint64 pausedAt = rig.player->positionUs();
    QTest::qWait(700); // a tick passes; paused, nothing moves and nothing advances
    QCOMPARE(rig.player->positionUs(), pausedAt);
    QCOMPARE(rig.list.selected, 0);

    // Releasing the slider in the middle seeks to half of the song.
    rig.player->sliderPressed();
    rig.player->sliderReleased(TPlayer::SliderSpan / 2);
    // One microsecond is allowed for rounding. Half of 3.5 s is 1.75 s, which the label shows as 1
    // second because it drops the fraction.
    QVERIFY(qAbs(rig.player->positionUs() - rig.player->lengthUs() / 2) <= 1);
    QCOMPARE(rig.player->timeLabel(), QStringLiteral("00:00:01"));

    // The next row is played on its own device: the disk file then holds its PCM.
    rig.player->PlayerNextExecute();
    QCOMPARE(rig.list.selected, 1);
    QCOMPARE(rig.prompter.errors(), QStringList());
    QCOMPARE(rig.player->status(), TPlayer::Status::Playing);
    QVERIFY(waitStopped(*rig.player));
    QCOMPARE(rig.player->windowTitle(), QStringLiteral("Zelvanore"));
    QCOMPARE(rig.player->positionHint(), QStringLiteral("no Play"));
    // Looking for the PCM inside the file, not comparing the whole, keeps other bytes before or
    // after the song from mattering.
    QVERIFY(diskFile().contains(pcmOf(m_otherRate)));
    QVERIFY(rig.prompter.shown.isEmpty());
}

void TestPlayer::gaplessHandOver() {
    Rig rig;
    QVERIFY(rig.output.init(-1) && rig.output.start());
    rig.list.paths = {m_long, m_quiet};
    QSignalSpy state(rig.player.get(), &TPlayer::stateChanged);
    // The spy has to exist before playing starts, or the first song's signal would be missed.
    QSignalSpy shown(rig.player.get(), &TPlayer::songShown);
    rig.player->setPlayMode(true);
    rig.player->PlayerPlayExecute();
    QVERIFY(waitStopped(*rig.player));
    QCOMPARE(rig.list.selected, 0); // after the last row the selection went back to row 0
    // The window was told of both songs, the second at its gapless take-over.
    QCOMPARE(shown.size(), 2);
    // The signal's first argument is the row.
    QCOMPARE(shown.at(0).at(0).toInt(), 0);
    QCOMPARE(shown.at(1).at(0).toInt(), 1);
    // Both songs went through one device, the second right after the first.
    const QByteArray both = pcmOf(m_long) + pcmOf(m_quiet);
    // Every array contains an empty one, so a failed decoding has to be caught before the search
    // below can mean anything.
    QVERIFY(!both.isEmpty());
    QVERIFY2(diskFile().contains(both), "the two songs did not follow each other without a gap");
    QVERIFY(rig.prompter.shown.isEmpty());
}

void TestPlayer::vanishedAndDamagedFiles() {
    Rig rig;
    QVERIFY(rig.output.init(-1) && rig.output.start());
    const QString gone = m_dir.filePath("gone.wav");
    const QString damaged = m_dir.filePath("damaged.mp3");
    // 4000 equal bytes under an .mp3 name: the file exists and opens, but holds nothing to decode.
    // The path before it is never written.
    QVERIFY(AudioFixtures::writeAll(damaged, QByteArray(4000, 'x')));
    rig.list.paths = {gone, damaged, m_quiet};
    rig.player->setPlayMode(true);
    rig.player->PlayerPlayExecute();
    // Exactly one message: after a failed start the player stops and does not move on to the
    // damaged file by itself.
    QCOMPARE(rig.prompter.errors().size(), 1);
    QVERIFY(rig.prompter.errors().first().startsWith(gone + "\rFehlermeldung: "));
    QVERIFY(!BassErrorText(AudioError::FileOpen).isEmpty());
    QCOMPARE(rig.prompter.errors().first(), PlayErrorText(gone, AudioError::FileOpen));
    QCOMPARE(rig.player->status(), TPlayer::Status::Stopped);
    QVERIFY(rig.player->buttons().play);

    rig.list.selected = 1;
    rig.player->PlayerPlayExecute();
    QCOMPARE(rig.prompter.errors().size(), 2);
    QVERIFY(rig.prompter.errors().last().startsWith(damaged + "\rFehlermeldung: "));

    // Still usable: the next row plays, and a list that lost rows meanwhile is no danger.
    rig.list.selected = 2;
    rig.player->PlayerPlayExecute();
    QCOMPARE(rig.player->status(), TPlayer::Status::Playing);
    // Row 2 is playing when the list shrinks to one row and loses its selection. The next command
    // must then land on row 0, not on a row that is gone.
    rig.list.paths = {m_quiet};
    rig.list.selected = -1;
    rig.player->PlayerNextExecute();
    QCOMPARE(rig.list.selected, 0);
    QVERIFY(waitStopped(*rig.player));
    // Neither the shortened list nor the last run to the end has added a message.
    QCOMPARE(rig.prompter.errors().size(), 2);
}

// The disk driver gives up its device when a write fails, as a real one does when it is
// unplugged: the player stops with a message instead of waiting forever for the song's end.
void TestPlayer::deviceLostWhilePlaying() {
    const QByteArray diskFile = qgetenv("SDL_DISKAUDIOFILE");
    // Writes to /dev/full fail as if the disk were full, which makes the driver drop its device in
    // the middle of the song.
    qputenv("SDL_DISKAUDIOFILE", "/dev/full");
    Rig rig;
    QVERIFY(rig.output.init(-1) && rig.output.start());
    rig.list.paths = {m_long, m_quiet};
    rig.player->setPlayMode(true);
    rig.player->PlayerPlayExecute();
    // The device is open by now and keeps failing, so the variable can already go back to the
    // usual file for the tests that follow.
    qputenv("SDL_DISKAUDIOFILE", diskFile);
    QVERIFY(waitStopped(*rig.player));
    // One message, for the first song only: the player does not go on to the second, and the
    // selection stays on row 0.
    QCOMPARE(rig.prompter.errors(), QStringList{PlayErrorText(m_long, AudioError::Driver)});
    QVERIFY(rig.player->buttons().play);
    QCOMPARE(rig.list.selected, 0);
}

void TestPlayer::emptyListAndNoDevice() {
    Rig rig;
    // No output is started in this test. The commands on the empty list must return without a
    // song, a message or a request to close.
    QSignalSpy close(rig.player.get(), &TPlayer::closeRequested);
    rig.player->setPlayMode(true);
    rig.player->PlayerPlayExecute();
    rig.player->PlayerNextExecute();
    rig.player->PlayOneSongExecute();
    QCOMPARE(rig.player->status(), TPlayer::Status::Stopped);
    QVERIFY(!rig.player->buttons().play);
    QCOMPARE(close.count(), 0);

    // The flag changes after the player was built, so the player has to look at it on each
    // command. The file added next is playable, which leaves the flag as the only reason for
    // silence.
    rig.flags.soundOutputAvailable = false;
    rig.list.paths = {m_quiet};
    rig.player->PlayerPlayExecute();
    rig.player->rowActivated(0);
    QCOMPARE(rig.player->status(), TPlayer::Status::Stopped);
    const TPlayer::Buttons b = rig.player->buttons();
    QVERIFY(!b.play && !b.stop && !b.pause && !b.next && !b.previous);
    QVERIFY(rig.prompter.shown.isEmpty());
}

void TestPlayer::cdTrackFromImage() {
    CdImageFixtures::Disc disc;
    CdImageFixtures::Track first, second;
    // 75 sectors are one second of CD audio. The second track gets its own frequency, so its bytes
    // cannot be mistaken for the first one's.
    first.sectors = 75;
    second.frequency = 880.0;
    disc.tracks = {first, second};
    const QString cue = CdImageFixtures::writeImage(m_dir.path(), "disc", disc);
    QVERIFY(!cue.isEmpty());
    int error = 0;
    std::unique_ptr<CdDisc> cd = CdDisc::open(cue, &error);
    QVERIFY(cd && cd->reload());
    // Declared after the disc and so destroyed before it, since the opener set below keeps a
    // reference to the disc.
    Rig rig;
    QVERIFY(rig.output.init(-1) && rig.output.start());
    // These names stand for no files; in CD mode the player gets its sound from the opener, by
    // row. Rows count from 0, so row 1 is Track02.wav.
    rig.list.paths = {QStringLiteral("Track01.wav"), QStringLiteral("Track02.wav")};
    rig.list.cd = true;
    rig.player->setCdSourceOpener([&cd](int row, int *code) -> std::unique_ptr<AudioPcmSource> {
        return cd->openTrack(row, CdReadOptions{}, code);
    });
    // Outside the play mode a double click previews the row.
    rig.player->rowActivated(1);
    QCOMPARE(rig.player->status(), TPlayer::Status::Playing);
    QVERIFY(waitStopped(*rig.player));
    QVERIFY(diskFile().contains(CdImageFixtures::trackBytes(disc, 1)));
    QVERIFY(rig.prompter.shown.isEmpty());
}

QTEST_GUILESS_MAIN(TestPlayer)
#include "tst_player.moc"
