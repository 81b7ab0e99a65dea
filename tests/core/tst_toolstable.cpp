#include "core/toolstable.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(TToolRec)

namespace {
TToolRec tool(const char *caption, const char *path, const char *mode) {
    return {QString::fromUtf8(caption), QString::fromUtf8(path), QString::fromUtf8(mode)};
}

void compareTool(const TToolRec &actual, const TToolRec &expected) {
    QCOMPARE(actual.caption, expected.caption);
    QCOMPARE(actual.programPath, expected.programPath);
    QCOMPARE(actual.startMode, expected.startMode);
}
} // namespace

class TestToolsTable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data();
    void parse();
    void format_data();
    void format();
    void editorRowsBecomeSlotsWithoutGaps();
    void captionForProgram_data();
    void captionForProgram();
    void targetOfPath();
};

void TestToolsTable::parse_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<TToolRec>("previous");
    QTest::addColumn<TToolRec>("expected");
    const TToolRec previous = tool("Alt", "/opt/alt", "Normal");

    QTest::newRow("plain") << "Editor<|/usr/bin/editor|>Normal" << TToolRec()
                           << tool("Editor", "/usr/bin/editor", "Normal");
    QTest::newRow("bare markers are an unused slot") << "<||>" << previous << TToolRec();
    QTest::newRow("empty value keeps the slot") << "" << previous << previous;
    QTest::newRow("quotes and umlauts")
        << "\"Mein\" Töl<|/opt/\"x y\"/run's|>Minimiert" << TToolRec()
        << tool("\"Mein\" Töl", "/opt/\"x y\"/run's", "Minimiert");
    QTest::newRow("caption ends at the first <|")
        << "A<|B<|/p|>Normal" << TToolRec() << tool("A", "B<|/p", "Normal");
    QTest::newRow("|> inside the caption")
        << "A|>B<|/p|>Maximiert" << TToolRec() << tool("A|>B", "/p", "Maximiert");
    QTest::newRow("path ends at the first |>")
        << "X<|/a|>b|>Normal" << TToolRec() << tool("X", "/a", "b|>Normal");
    QTest::newRow("missing |>: the rest is the path")
        << "Editor<|/usr/bin/editor" << TToolRec() << tool("Editor", "/usr/bin/editor", "");
    QTest::newRow("no markers: all caption") << "Editor" << previous << tool("Editor", "", "");
    QTest::newRow("long mode cut to 9")
        << "X<|/x|>Maximiert und mehr" << TToolRec() << tool("X", "/x", "Maximiert");
    QTest::newRow("spaces kept") << " X <| /p |> Normal" << TToolRec()
                                 << tool(" X ", " /p ", " Normal");
    QTest::newRow("path only") << "<|/usr/bin/mixer|>Normal" << TToolRec()
                               << tool("", "/usr/bin/mixer", "Normal");
}

void TestToolsTable::parse() {
    QFETCH(QString, value);
    QFETCH(TToolRec, previous);
    QFETCH(TToolRec, expected);
    compareTool(ToolsTable::parse(value, previous), expected);
}

void TestToolsTable::format_data() {
    QTest::addColumn<TToolRec>("slot");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<TToolRec>("readBack");

    QTest::newRow("unused slot") << TToolRec() << "<||>" << TToolRec();
    const TToolRec plain = tool("Editor", "/usr/bin/editor", "Normal");
    QTest::newRow("plain") << plain << "Editor<|/usr/bin/editor|>Normal" << plain;
    const TToolRec hostile = tool("\"a\" & 'b'", "/tmp/; rm -rf $(id) \"x\"/tool", "Minimiert");
    QTest::newRow("quotes and shell characters")
        << hostile << "\"a\" & 'b'<|/tmp/; rm -rf $(id) \"x\"/tool|>Minimiert" << hostile;
    QTest::newRow("long mode written cut")
        << tool("X", "/x", "Maximiert!!") << "X<|/x|>Maximiert" << tool("X", "/x", "Maximiert");
    const TToolRec pathOnly = tool("", "/usr/bin/mixer", "Normal");
    QTest::newRow("path without caption") << pathOnly << "<|/usr/bin/mixer|>Normal" << pathOnly;
}

void TestToolsTable::format() {
    QFETCH(TToolRec, slot);
    QFETCH(QString, stored);
    QFETCH(TToolRec, readBack);
    QCOMPARE(ToolsTable::format(slot), stored);
    compareTool(ToolsTable::parse(stored, tool("Alt", "/alt", "Normal")), readBack);
}

void TestToolsTable::editorRowsBecomeSlotsWithoutGaps() {
    QList<TToolRec> rows(toolSlotCount);
    rows[0] = tool("Nur Name", "", "Normal"); // no program: dropped
    rows[1] = tool("Zwei", "/bin/zwei", "Normal");
    rows[4] = tool("", "/bin/fuenf", "Maximiert"); // no caption: kept, no menu item later
    rows[8] = tool("Neun", "/bin/neun", "Minimiert und mehr");

    const TToolTable table = ToolsTable::fromEditorRows(rows);
    compareTool(table[0], tool("Zwei", "/bin/zwei", "Normal"));
    compareTool(table[1], tool("", "/bin/fuenf", "Maximiert"));
    compareTool(table[2], tool("Neun", "/bin/neun", "Minimiert"));
    for (int slot = 3; slot < toolSlotCount; ++slot)
        QVERIFY2(table[std::size_t(slot)].isEmpty(), qPrintable(QString::number(slot + 1)));
}

void TestToolsTable::captionForProgram_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("caption");
    QTest::newRow("program") << "/usr/bin/audacity"
                             << "Audacity";
    QTest::newRow("cut before the first dot") << "/opt/My Tools/mp3.tag.sh"
                                              << "Mp3";
    QTest::newRow("folder dots do not count") << "/opt/v1.2/werkzeug"
                                              << "Werkzeug";
    QTest::newRow("umlaut upper-cased") << "/home/u/ärger.py"
                                        << "Ärger";
    QTest::newRow("already upper case") << "/x/Kid"
                                        << "Kid";
    QTest::newRow("hidden file has no name") << "/x/.hidden"
                                             << "";
}

void TestToolsTable::captionForProgram() {
    QFETCH(QString, path);
    QTEST(ToolsTable::captionForProgram(path), "caption");
}

void TestToolsTable::targetOfPath() {
    using ToolsTable::ToolTarget;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString program = dir.filePath("tool.sh");
    const QString document = dir.filePath("notes.txt");
    for (const QString &path : {program, document}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
    }
    QVERIFY(QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner));

    QCOMPARE(ToolsTable::targetOf(program), ToolTarget::Program);
    QCOMPARE(ToolsTable::targetOf(document), ToolTarget::Document);
    // A folder is executable but no program: the desktop opens it.
    QCOMPARE(ToolsTable::targetOf(dir.path()), ToolTarget::Document);
    QCOMPARE(ToolsTable::targetOf(dir.filePath("missing")), ToolTarget::Missing);
    QCOMPARE(ToolsTable::targetOf(QString()), ToolTarget::Missing);
}

QTEST_GUILESS_MAIN(TestToolsTable)
#include "tst_toolstable.moc"
