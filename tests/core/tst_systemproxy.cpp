#include "core/systemproxy.h"

#include <QTest>

class TestSystemProxy : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void environment_data();
    void environment();
    void gsettings_data();
    void gsettings();
};

void TestSystemProxy::environment_data() {
    QTest::addColumn<QStringList>("variables"); // name=value pairs
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("server");
    QTest::addColumn<int>("port");
    QTest::newRow("none") << QStringList{"PATH=/usr/bin"} << "Im System ist kein Proxy eingestellt."
                          << "" << 80;
    QTest::newRow("http with port") << QStringList{"http_proxy=http://proxy.example:3128/"}
                                    << "Proxy Informationen ermittelt: proxy.example:3128"
                                    << "proxy.example" << 3128;
    QTest::newRow("upper case, no scheme") << QStringList{"HTTP_PROXY=cache.lan:8080"}
                                           << "Proxy Informationen ermittelt: cache.lan:8080"
                                           << "cache.lan" << 8080;
    QTest::newRow("https first") << QStringList{"http_proxy=http://a.lan:1/",
                                                "https_proxy=http://b.lan:2/"}
                                 << "Proxy Informationen ermittelt: b.lan:2"
                                 << "b.lan" << 2;
    QTest::newRow("password never shown")
        << QStringList{"https_proxy=http://anna:Geheim42@p.lan:9000"}
        << "Proxy Informationen ermittelt: p.lan:9000"
        << "p.lan" << 9000;
    QTest::newRow("no port") << QStringList{"http_proxy=http://p.lan"}
                             << "Proxy Informationen ermittelt: p.lan:80"
                             << "p.lan" << 80;
    QTest::newRow("blank value") << QStringList{"http_proxy=  "}
                                 << "Im System ist kein Proxy eingestellt."
                                 << "" << 80;
    QTest::newRow("garbage") << QStringList{"http_proxy=http://:99"}
                             << "Im System ist kein Proxy eingestellt."
                             << "" << 80;
}

void TestSystemProxy::environment() {
    QFETCH(QStringList, variables);
    QFETCH(QString, status);
    QFETCH(QString, server);
    QFETCH(int, port);
    QProcessEnvironment env;
    for (const QString &pair : variables)
        env.insert(pair.section('=', 0, 0), pair.section('=', 1));
    // The desktop's settings are asked only when the environment names no proxy.
    bool asked = false;
    const SystemProxy proxy = FindSystemProxy(env, [&asked](const QStringList &) {
        asked = true;
        return QString("'none'");
    });
    QCOMPARE(SystemProxyStatus(proxy), status);
    QCOMPARE(proxy.server, server);
    QCOMPARE(proxy.port, port);
    QCOMPARE(asked, !proxy.found);
    QVERIFY(!SystemProxyStatus(proxy).contains("Geheim42"));
    QVERIFY(!proxy.value.contains("anna"));
}

void TestSystemProxy::gsettings_data() {
    QTest::addColumn<QStringList>("answers"); // "schema key=output"
    QTest::addColumn<QString>("value");
    QTest::newRow("manual http") << QStringList{"org.gnome.system.proxy mode='manual'",
                                                "org.gnome.system.proxy.http host='gw.lan'",
                                                "org.gnome.system.proxy.http port=8081"}
                                 << "gw.lan:8081";
    QTest::newRow("https preferred") << QStringList{"org.gnome.system.proxy mode='manual'",
                                                    "org.gnome.system.proxy.https host='s.lan'",
                                                    "org.gnome.system.proxy.https port=443",
                                                    "org.gnome.system.proxy.http host='gw.lan'",
                                                    "org.gnome.system.proxy.http port=8081"}
                                     << "s.lan:443";
    QTest::newRow("mode none") << QStringList{"org.gnome.system.proxy mode='none'",
                                              "org.gnome.system.proxy.http host='gw.lan'"}
                               << "";
    QTest::newRow("no gsettings") << QStringList{} << "";
}

void TestSystemProxy::gsettings() {
    QFETCH(QStringList, answers);
    QFETCH(QString, value);
    QList<QStringList> calls;
    const SystemProxy proxy = FindSystemProxy(QProcessEnvironment(), [&](const QStringList &args) {
        calls << args;
        const QString key = args.value(1) + " " + args.value(2) + "=";
        for (const QString &answer : answers)
            if (answer.startsWith(key))
                return answer.mid(key.size());
        return QString();
    });
    QCOMPARE(proxy.found, !value.isEmpty());
    QCOMPARE(proxy.value, value);
    QVERIFY(!calls.isEmpty());
    QCOMPARE(calls.first(), (QStringList{"get", "org.gnome.system.proxy", "mode"}));
}

QTEST_GUILESS_MAIN(TestSystemProxy)
#include "tst_systemproxy.moc"
