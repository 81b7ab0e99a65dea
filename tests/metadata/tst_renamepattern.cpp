/*
 * Checks how rename patterns become file names. ExpandRenamePattern fills the tokens of a pattern
 * from one song's values and puts the old extension back, RenamePatternValid decides whether a
 * pattern may be used, and BuildRenamePreview applies it to a list of rows while running the
 * counter. SetRenameTagValues supplies the song's values from a tag record. The tests are table
 * driven for the most part, and the expected names fix the order in which tokens are replaced, so
 * reordering those steps changes results.
 */
#include "metadata/readtags.h"
#include "metadata/renamepattern.h"

#include <QTest>

// The renaming tool's patterns: token by token, the order of the steps and the preview's
// counter.
class TestRenamePattern : public QObject {
    Q_OBJECT

    static TRenameValues song(const QString &oldName) {
        TRenameValues v;
        v.oldName = oldName;
        v.title = QStringLiteral("Song");
        v.artist = QStringLiteral("Die Band");
        v.album = QStringLiteral("Platte");
        v.track = QStringLiteral("5");
        v.year = QStringLiteral("1999");
        v.genre = QStringLiteral("Rock");
        v.composer = QStringLiteral("Komponist");
        v.language = QStringLiteral("deu");
        v.bitrateText = QStringLiteral("128 CBR");
        v.samplerateText = QStringLiteral("44.100");
        v.modeText = QStringLiteral("Joint Stereo");
        v.lengthText = QStringLiteral("3:07");
        return v;
    }

private Q_SLOTS:
    void expands_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("oldName");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("offsetX");
        QTest::addColumn<int>("offsetY");
        QTest::addColumn<bool>("replaceAll");
        QTest::addColumn<QString>("expected");

        const QString f = QStringLiteral("x.mp3");
        QTest::newRow("track padded")
            << "%N2 - %T" << f << "Song" << 0 << 0 << false << "05 - Song.mp3";
        // The digit is what makes %N a token: without one it stays in the name as plain text,
        // while 0 asks for the number without padding.
        QTest::newRow("%N needs a digit")
            << "%N - %T" << f << "Song" << 0 << 0 << false << "%N - Song.mp3";
        QTest::newRow("%N0 unpadded") << "%N0 %T" << f << "Song" << 0 << 0 << false << "5 Song.mp3";
        QTest::newRow("lower case tokens")
            << "%n3 %t" << f << "Song" << 0 << 0 << false << "005 Song.mp3";
        QTest::newRow("first three") << "%T3" << f << "Abcdefg" << 0 << 0 << false << "Abc.mp3";
        // Ranges count from 1 and include both ends: characters 3 to 5 of Abcdefg are c, d and e.
        // A single number takes that many from the start, and an open end runs to the last
        // character.
        QTest::newRow("three to five") << "%T3-5" << f << "Abcdefg" << 0 << 0 << false << "cde.mp3";
        QTest::newRow("from three") << "%T3-" << f << "Abcdefg" << 0 << 0 << false << "cdefg.mp3";
        QTest::newRow("range beyond the end")
            << "%T5-99" << f << "Abcdefg" << 0 << 0 << false << "efg.mp3";
        // A range whose end lies before its start yields nothing. The blank only ends the
        // parameter and isn't part of it, so it stays at the front of the name.
        QTest::newRow("range upside down")
            << "%D4-2 %T" << f << "Song" << 0 << 0 << false << " Song.mp3";
        // The first number doesn't fit in 32 bits. It must still count as a start beyond the end
        // and give an empty title, without wrapping round into a valid position.
        QTest::newRow("huge numbers") << "%T99999999999-1 %D"
                                      << "name.mp3"
                                      << "Song" << 0 << 0 << false << " name.mp3";
        // Text after %T that is no range is dropped up to the blank, and the title is then used
        // whole.
        QTest::newRow("parameter up to the blank")
            << "%T(live) %A" << f << "Song" << 0 << 0 << false << "Song Platte.mp3";
        QTest::newRow("old name with range") << "%D4 %T"
                                             << "Artist-Title.mp3"
                                             << "S" << 0 << 0 << false << "Arti S.mp3";
        QTest::newRow("%X from the character") << "%X-"
                                               << "Artist-Title.mp3"
                                               << "" << 0 << 0 << false << "-Title.mp3";
        // The offset shifts the cut. The hyphen is character 7 of Artist-Title; offset 0 keeps it
        // and offset 1 starts behind it, at Title.
        QTest::newRow("%X offset 1") << "%X-"
                                     << "Artist-Title.mp3"
                                     << "" << 1 << 0 << false << "Title.mp3";
        QTest::newRow("%X character missing") << "%X_"
                                              << "Artist-Title.mp3"
                                              << "" << 1 << 0 << false << "Artist-Title.mp3";
        // The hyphen sits at index 2, so offset -10 points to -8, which is held at the start and
        // keeps the whole name.
        QTest::newRow("%X offset before the start") << "%X-"
                                                    << "Ab-C.mp3"
                                                    << "" << -10 << 0 << false << "Ab-C.mp3";
        // %Y keeps the character it stops at, so dropping the hyphen as well takes offset -1, as
        // in the next row.
        QTest::newRow("%Y up to the character") << "%Y-"
                                                << "Artist-Title.mp3"
                                                << "" << 0 << 0 << false << "Artist-.mp3";
        QTest::newRow("%Y offset -1") << "%Y-"
                                      << "Artist-Title.mp3"
                                      << "" << 0 << -1 << false << "Artist.mp3";
        QTest::newRow("%R first only") << "%Rfoo=bar"
                                       << "foofoo.mp3"
                                       << "" << 0 << 0 << false << "barfoo.mp3";
        QTest::newRow("%R all") << "%Rfoo=bar"
                                << "foofoo.mp3"
                                << "" << 0 << 0 << true << "barbar.mp3";
        QTest::newRow("%R ignores case") << "%RFOO=x"
                                         << "Foofoo.mp3"
                                         << "" << 0 << 0 << true << "xx.mp3";
        // Both the name and the search text are empty here, and even with replaceAll set nothing
        // may be inserted.
        QTest::newRow("%R on an empty name") << "%R=x"
                                             << ".mp3"
                                             << "" << 0 << 0 << true << ".mp3";
        // %R first puts in the old name, giving a-aa, and then replaces in that whole text. The
        // first a is the literal one from the pattern, hence b-aa.
        QTest::newRow("%R acts on the whole text so far") << "a-%Ra=b"
                                                          << "aa.mp3"
                                                          << "" << 0 << 0 << false << "b-aa.mp3";
        // These tokens take no parameter, so an underscore can follow them directly, unlike after
        // %D. The colon in the length 3:07 becomes a dot, whereas a colon in a title becomes a
        // hyphen.
        QTest::newRow("tag and list tokens")
            << "%I %A %J_%G_%K_%L_%B_%S_%O_%Z_%M2 %T" << f << "Song" << 0 << 0 << false
            << "Die Band Platte 1999_Rock_Komponist_deu_128 CBR_44.100_Joint Stereo_3.07_04 "
               "Song.mp3";
        QTest::newRow("a value holding a later token")
            << "%T" << f << "%I live" << 0 << 0 << false << "Die Band live.mp3";
        QTest::newRow("a value holding an earlier token")
            << "%T" << f << "%D" << 0 << 0 << false << "%D.mp3";
        QTest::newRow("cleaned") << "%T" << f << "Rock/Pop: Live?" << 0 << 0 << false
                                 << "Rock-Pop- Live-.mp3";
        // The leading slash has to go too, or the new name would be an absolute path.
        QTest::newRow("title starting with a slash")
            << "%T" << f << "/etc/x" << 0 << 0 << false << "-etc-x.mp3";
        QTest::newRow("control characters")
            << "%T" << f << "a\nb\tc" << 0 << 0 << false << "a-b-c.mp3";
        // %D takes everything up to a blank as its parameter, so _neu disappears. With the blank
        // in the next row it is kept. No dot is added when the old name has no extension.
        QTest::newRow("parameter swallows text") << "%D_neu"
                                                 << "README"
                                                 << "" << 0 << 0 << false << "README";
        QTest::newRow("no extension") << "%D _neu"
                                      << "README"
                                      << "" << 0 << 0 << false << "README _neu";
    }

    void expands() {
        QFETCH(QString, pattern);
        QFETCH(QString, oldName);
        QFETCH(QString, title);
        QFETCH(int, offsetX);
        QFETCH(int, offsetY);
        QFETCH(bool, replaceAll);
        QFETCH(QString, expected);
        TRenameValues v = song(oldName);
        v.title = title;
        TRenameOptions o;
        o.offsetX = offsetX;
        o.offsetY = offsetY;
        o.replaceAll = replaceAll;
        // The 4 is the number that %M2 prints as 04 in the row with the list tokens.
        QCOMPARE(ExpandRenamePattern(pattern, v, 1, 4, o), expected);
    }

    // A valid pattern needs at least one of %T, %C, %D, %X, %Y or %R, in either case. The rows
    // with a forbidden character also contain %T, so that character alone must cause the refusal.
    void validity_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("valid");
        QTest::newRow("title") << "%T" << true;
        QTest::newRow("lower case counter") << "x %c" << true;
        QTest::newRow("each of D X Y R") << "%d%x-%y-%rA=b" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("only other tokens") << "%I %A %N2" << false;
        QTest::newRow("colon") << "%T: %I" << false;
        QTest::newRow("slash") << "%T/%I" << false;
        QTest::newRow("backslash") << "%T\\" << false;
        QTest::newRow("star") << "%T*" << false;
        QTest::newRow("question mark") << "%T?" << false;
        QTest::newRow("angle brackets") << "<%T>" << false;
        QTest::newRow("pipe") << "%T|" << false;
    }

    void validity() {
        QFETCH(QString, pattern);
        QFETCH(bool, valid);
        QCOMPARE(RenamePatternValid(pattern), valid);
    }

    // The counter over three rows, with and without a restart at the folder change
    // between rows two and three; an invalid pattern empties every new name.
    void previewCounter_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("step");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("restart");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("plain") << "%C" << qint64(1) << qint64(1) << 2 << false
                               << QStringList{"01.mp3", "02.mp3", "03.mp3"};
        QTest::newRow("restart at a new folder") << "%C" << qint64(1) << qint64(1) << 2 << true
                                                 << QStringList{"01.mp3", "02.mp3", "01.mp3"};
        QTest::newRow("start, step and width")
            << "%C %T" << qint64(7) << qint64(10) << 4 << false
            << QStringList{"0007 Song.mp3", "0017 Song.mp3", "0027 Song.mp3"};
        // The width is capped at 15 digits, and the padding shrinks as the number grows: 999999
        // gets nine zeros, 1000000 gets eight.
        QTest::newRow("width above 15 is 15")
            << "%C" << qint64(999999) << qint64(1) << 40 << false
            << QStringList{"000000000999999.mp3", "000000001000000.mp3", "000000001000001.mp3"};
        QTest::newRow("invalid pattern")
            << "%C:" << qint64(1) << qint64(1) << 2 << false << QStringList{"", "", ""};
    }

    void previewCounter() {
        QFETCH(QString, pattern);
        QFETCH(qint64, start);
        QFETCH(qint64, step);
        QFETCH(int, width);
        QFETCH(bool, restart);
        QFETCH(QStringList, expected);
        QList<TFileListStr> rows{{"a.mp3", "alt", "/m/eins/", 0},
                                 {"b.mp3", "alt", "/m/eins/", 1},
                                 {"c.mp3", "alt", "/m/zwei/", 2}};
        QList<TRenameValues> values{song("a.mp3"), song("b.mp3"), song("c.mp3")};
        TRenameOptions o;
        o.counterStart = start;
        o.counterStep = step;
        o.counterWidth = width;
        o.restartOnFolderChange = restart;
        // The new names are written into rows. The return type of the lambda is spelled out
        // because a deduced one would return a copy instead of a reference into values, which has
        // to outlive the call.
        BuildRenamePreview(rows, pattern, o,
                           [&](int i) -> const TRenameValues & { return values.at(i); });
        QStringList names;
        for (const TFileListStr &r : rows)
            names << r.newName;
        QCOMPARE(names, expected);
    }

    // The tag values come from the ID3v2 fields of the record, which ReadTags also fills
    // for a file with only an ID3v1 tag.
    void tagValuesFromTheRecord() {
        TTagRecord tags;
        tags.V1Title = QStringLiteral("v1");
        tags.V2Title = QStringLiteral("Titel");
        tags.V2Artist = QStringLiteral("Wer");
        // Only the number before the slash counts, so %N2 turns 7/12 into 07. The differing
        // V1Title would show up in the result if the wrong field were used.
        tags.V2Track = QStringLiteral("7/12");
        TRenameValues v;
        v.oldName = QStringLiteral("a.mp3");
        SetRenameTagValues(v, tags);
        QCOMPARE(ExpandRenamePattern(QStringLiteral("%N2 %I - %T"), v, 1, 1, {}),
                 QStringLiteral("07 Wer - Titel.mp3"));
    }
};

QTEST_GUILESS_MAIN(TestRenamePattern)
#include "tst_renamepattern.moc"
