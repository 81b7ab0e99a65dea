#include "core/proxyscrambler.h"

#include <QRegularExpression>
#include <QtTest>

class TestProxyScrambler : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void encode_data();
    void encode();
    void decodeOddInput_data();
    void decodeOddInput();
    void everyByteRoundTrips();
};

void TestProxyScrambler::encode_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("stored");

    // 'a'(97) - 'a'(97) = 0, 'b'-'b' = 0, 'c'-'a' = 2 (key wraps after "ab").
    QTest::newRow("key wraps") << "abc"
                               << "ab"
                               << "0#0#8#";
    // 'A'(65) - 'a'(97) = -32 -> 224, times 4.
    QTest::newRow("below the key wraps modulo 256") << "A"
                                                    << "a"
                                                    << "896#";
    // 'x'(120) - 'B'(66) = 54, 'y'(121) - 'B' = 55, 'z'(122) - 'B' = 56: one-byte key repeats.
    QTest::newRow("one-byte user name") << "xyz"
                                        << "B"
                                        << "216#220#224#";
    // 0xFC (ü) - 0x01 = 0xFB = 251; 0x01 - 0xFF = -254 -> 2.
    QTest::newRow("bytes above 127")
        << QStringLiteral("\u00fc\u0001") << QStringLiteral("\u0001\u00ff") << "1004#8#";
    // The user name is longer than the password: only its first bytes are used.
    QTest::newRow("long user name") << "a"
                                    << "bcdef"
                                    << "1020#";
    QTest::newRow("empty user name gives nothing") << "secret"
                                                   << ""
                                                   << "";
    QTest::newRow("empty password") << ""
                                    << "user"
                                    << "";
}

void TestProxyScrambler::encode() {
    QFETCH(QString, password);
    QFETCH(QString, user);
    QFETCH(QString, stored);
    QCOMPARE(ProxyScrambler::encode(password, user), stored);
    // Reading the stored form gives the password back, except where nothing was stored.
    QCOMPARE(ProxyScrambler::decode(stored, user), user.isEmpty() ? QString() : password);
}

void TestProxyScrambler::decodeOddInput_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");

    QTest::newRow("last piece without #") << "0#8"
                                          << "ab"
                                          << "ad";
    // "xx" is no number: d = 0, so the byte equals the key byte 'b'.
    QTest::newRow("unreadable piece counts as 0") << "0#xx#"
                                                  << "ab"
                                                  << "ab";
    // 9 / 4 = 2 with the remainder dropped.
    QTest::newRow("remainder dropped") << "9#"
                                       << "a"
                                       << "c";
    QTest::newRow("empty stored text") << ""
                                       << "ab"
                                       << "";
    QTest::newRow("empty user name") << "0#4#"
                                     << ""
                                     << "";
}

void TestProxyScrambler::decodeOddInput() {
    QFETCH(QString, stored);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QCOMPARE(ProxyScrambler::decode(stored, user), password);
}

void TestProxyScrambler::everyByteRoundTrips() {
    // All 255 non-zero bytes in one password (the longest supported), under a key of
    // mixed bytes that wraps many times.
    QString password;
    for (int c = 1; c <= 255; ++c)
        password += QChar(c);
    const QString user = QStringLiteral("Us\u00e9r\u00ff7");
    const QString stored = ProxyScrambler::encode(password, user);

    const QStringList pieces = stored.split(QLatin1Char('#'), Qt::SkipEmptyParts);
    QCOMPARE(pieces.size(), 255);
    const QRegularExpression number(QStringLiteral("^\\d+$"));
    for (const QString &piece : pieces) {
        QVERIFY2(number.match(piece).hasMatch(), qPrintable(piece));
        const int n = piece.toInt();
        QVERIFY(n % 4 == 0 && n >= 0 && n <= 1020);
    }
    QCOMPARE(ProxyScrambler::decode(stored, user), password);
}

QTEST_GUILESS_MAIN(TestProxyScrambler)
#include "tst_proxyscrambler.moc"
