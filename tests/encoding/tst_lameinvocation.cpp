#include "encoding/lameinvocation.h"
#include "encoding/redirector.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestLameInvocation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void forms_data();
    void forms();
    void hostilePathsStayOneArgument_data();
    void hostilePathsStayOneArgument();
    void realLameEncodesAndDecodesAwkwardNames();
};

void TestLameInvocation::forms_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("expected");
    const QString lame = QStringLiteral("/opt/plug ins/lame");
    const QString in = QStringLiteral("/musik/a b.wav");
    const QString out = QStringLiteral("/musik/a b.mp3");
    QTest::newRow("file encode") << lameFileJobArguments(lame, QStringLiteral("-b 192 --nohist "),
                                                         in, out, false)
                                 << QStringList{lame, "-b", "192", "--nohist", in, out};
    QTest::newRow("file decode") << lameFileJobArguments(lame, QStringLiteral("--nores --mt -t "),
                                                         out, in, true)
                                 << QStringList{lame, "--nores", "--mt", "-t", "--decode", out, in};
    QTest::newRow("quoted switch value")
        << lameFileJobArguments(lame, QStringLiteral("--tt \"Titel mit Blanks\" -V 2 "), in, out,
                                false)
        << QStringList{lame, "--tt", "Titel mit Blanks", "-V", "2", in, out};
    QTest::newRow("no switches") << lameFileJobArguments(lame, QString(), in, out, false)
                                 << QStringList{lame, in, out};
    QTest::newRow("stream") << lameStreamJobArguments(lame, QStringLiteral("-V 2 "), out)
                            << QStringList{lame, "-V", "2", "-", out};
    QTest::newRow("stream decode")
        << lameStreamDecodeArguments(lame, in) << QStringList{lame, "--decode", "-", in};
    QTest::newRow("probe") << lameProbeArguments(lame) << QStringList{lame};
}

void TestLameInvocation::forms() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expected);
    QCOMPARE(arguments, expected);
}

void TestLameInvocation::hostilePathsStayOneArgument_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("argument");
    QTest::newRow("blanks") << "/a b/c  d.wav"
                            << "/a b/c  d.wav";
    QTest::newRow("quotes") << "/x/\"q\" 'r'.wav"
                            << "/x/\"q\" 'r'.wav";
    QTest::newRow("command substitution") << "/x/$(rm -rf ~).wav"
                                          << "/x/$(rm -rf ~).wav";
    QTest::newRow("semicolon") << "/x/a; reboot.wav"
                               << "/x/a; reboot.wav";
    QTest::newRow("backslash and newline") << "/x/a\\b\nc.wav"
                                           << "/x/a\\b\nc.wav";
    QTest::newRow("leading dash") << "-V0.wav"
                                  << "./-V0.wav";
    QTest::newRow("only a dash") << "-"
                                 << "./-";
    QTest::newRow("dash inside") << "a-b.wav"
                                 << "a-b.wav";
}

void TestLameInvocation::hostilePathsStayOneArgument() {
    QFETCH(QString, path);
    QFETCH(QString, argument);
    const QStringList file =
        lameFileJobArguments(QStringLiteral("lame"), QStringLiteral("-V 2 "), path, path, false);
    QCOMPARE(file.size(), 5);
    QCOMPARE(file[3], argument);
    QCOMPARE(file[4], argument);
    const QStringList stream =
        lameStreamJobArguments(QStringLiteral("lame"), QStringLiteral("-V 2 "), path);
    QCOMPARE(stream.size(), 5);
    QCOMPARE(stream[3], QStringLiteral("-"));
    QCOMPARE(stream[4], argument);
}

// The argument vectors really reach lame as files: encode a generated WAV whose name
// would break a shell command line, then decode the result again.
void TestLameInvocation::realLameEncodesAndDecodesAwkwardNames() {
    const QString lame = QStringLiteral("/usr/bin/lame");
    if (!QFile::exists(lame))
        QSKIP("lame is not installed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = QStringLiteral("-ab \"c\" $(touch pwned); d.wav");
    // One second of 16-bit mono silence at 8000 Hz.
    QByteArray wav("RIFF");
    const quint32 dataSize = 16000;
    auto le = [](quint32 v, int bytes) {
        QByteArray b;
        for (int i = 0; i < bytes; ++i)
            b += char(v >> (8 * i));
        return b;
    };
    auto le32 = [&](quint32 v) { return le(v, 4); };
    auto le16 = [&](quint16 v) { return le(v, 2); };
    wav += le32(36 + dataSize) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(8000) +
           le32(16000) + le16(2) + le16(16) + "data" + le32(dataSize) +
           QByteArray(int(dataSize), '\0');
    {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(wav);
    }

    const QString mp3 = QStringLiteral("-ab \"c\" $(touch pwned); d.mp3");
    const QString back = QStringLiteral("; back 'x'.wav");
    const QList<QStringList> runs{
        lameFileJobArguments(lame, QStringLiteral("--nohist --quiet -b 32 "), name, mp3, false),
        lameFileJobArguments(lame, QStringLiteral("--quiet "), mp3, back, true)};
    for (const QStringList &args : runs) {
        TRedirector runner;
        bool ended = false;
        runner.OnTerminated = [&](TRedirector &) { ended = true; };
        runner.SetDirectory(dir.path());
        runner.SetArguments(args);
        runner.Execute();
        QTRY_VERIFY_WITH_TIMEOUT(ended, 60000);
    }
    QVERIFY(QFileInfo(dir.filePath(mp3)).size() > 0);
    QVERIFY(QFileInfo(dir.filePath(back)).size() > 44);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("pwned"))));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 3);
}

QTEST_GUILESS_MAIN(TestLameInvocation)
#include "tst_lameinvocation.moc"
