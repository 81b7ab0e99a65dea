/*
 * Checks that IniFile keeps its text intact. Line breaks in a value must not create new lines, a
 * load, change and save cycle must leave the other lines as they were, and Latin-1 bytes must
 * decode. Two tests work in memory through serialize and parse, the third through a file in a
 * temporary directory.
 */
#include "core/inifile.h"

#include <QTemporaryDir>
#include <QtTest>

class TestIniFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lineBreakInValueStaysOneEntry_data();
    void lineBreakInValueStaysOneEntry();
    void unknownLinesSurviveRewrite();
    void latin1FileIsRead();
};

void TestIniFile::lineBreakInValueStaysOneEntry_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("readBack");
    // Written raw, the middle line would open a second section when parsed, so each LF has to come
    // back as a blank.
    QTest::newRow("LF") << "a\n[INIErrorDelOnRun]\nError=1"
                        << "a [INIErrorDelOnRun] Error=1";
    // CR and LF are replaced one for one, which gives two blanks.
    QTest::newRow("CR LF") << "x\r\ny"
                           << "x  y";
    QTest::newRow("plain") << "/music/a=b.m3u"
                           << "/music/a=b.m3u";
}

void TestIniFile::lineBreakInValueStaysOneEntry() {
    QFETCH(QString, value);
    QFETCH(QString, readBack);
    IniFile ini;
    ini.writeString("LastOpenPlayList", "File1", value);
    ini.writeString("LastOpenPlayList", "File2", "/next.m3u");
    const IniFile again = IniFile::parse(ini.serialize());
    QCOMPARE(again.sections(), QStringList{"LastOpenPlayList"});
    QCOMPARE(again.keys("LastOpenPlayList"), QStringList({"File1", "File2"}));
    QCOMPARE(again.readString("LastOpenPlayList", "File1"), readBack);
}

void TestIniFile::unknownLinesSurviveRewrite() {
    const QByteArray original = "; comment\n"
                                "[Mine]\n"
                                "Key=1\n"
                                "free text line\n"
                                "\n"
                                "[Other]\n"
                                "Unknown = spaced value \n";
    QTemporaryDir dir;
    const QString path = dir.path() + "/t.ini";
    {
        // The block closes and so flushes the file before load opens it.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(original);
    }
    IniFile ini;
    QCOMPARE(ini.load(path), IniFile::LoadStatus::Ok);
    QCOMPARE(ini.readInteger("MINE", "key", 0), 1); // names ignore letter case
    // The key is matched whatever its case but keeps the file's spelling: "Key=2" is expected, not
    // "KEY=2".
    ini.writeInteger("mine", "KEY", 2);
    // A new key goes behind the section's last filled line, ahead of the blank line before
    // [Other].
    ini.writeString("Mine", "Added", "x");
    QVERIFY(ini.save(path));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("; comment\n"
                                     "[Mine]\n"
                                     "Key=2\n"
                                     "free text line\n"
                                     "Added=x\n"
                                     "\n"
                                     "[Other]\n"
                                     "Unknown = spaced value \n"));
}

void TestIniFile::latin1FileIsRead() {
    // "Künstler" in Latin-1 is not valid UTF-8.
    const IniFile ini = IniFile::parse(QByteArray("[A]\nName=K\xfcnstler\n"));
    QCOMPARE(ini.readString("A", "Name"), QStringLiteral("K\u00fcnstler"));
    QCOMPARE(IniFile::parse(ini.serialize()).readString("A", "Name"),
             QStringLiteral("K\u00fcnstler"));
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
