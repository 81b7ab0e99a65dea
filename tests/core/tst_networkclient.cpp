#include "core/networkclient.h"

#include <QTest>

class TestNetworkClient : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void serviceAddress_data();
    void serviceAddress();
};

void TestNetworkClient::serviceAddress_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("expected");
    const QString fallback = QStringLiteral("https://musicbrainz.org/ws/2/");
    QTest::newRow("local server") << "http://127.0.0.1:8080/ws/2/"
                                  << "http://127.0.0.1:8080/ws/2/";
    QTest::newRow("folder gets its slash") << "https://mirror.example/ws/2"
                                           << "https://mirror.example/ws/2/";
    QTest::newRow("blanks around") << "  https://mirror.example/  "
                                   << "https://mirror.example/";
    QTest::newRow("empty") << "" << fallback;
    QTest::newRow("file address") << "file:///etc/passwd" << fallback;
    QTest::newRow("no host") << "http:///ws/2/" << fallback;
    QTest::newRow("no scheme") << "musicbrainz.org/ws/2/" << fallback;
    QTest::newRow("not an address") << "http://exa mple/" << fallback;
}

void TestNetworkClient::serviceAddress() {
    QFETCH(QString, address);
    QFETCH(QString, expected);
    QCOMPARE(
        ServiceUrlOr(address, QUrl(QStringLiteral("https://musicbrainz.org/ws/2/"))).toString(),
        expected);
}

QTEST_GUILESS_MAIN(TestNetworkClient)
#include "tst_networkclient.moc"
