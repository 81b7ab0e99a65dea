#pragma once

#include "support/audiofixtures.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// Raw ID3v2 bytes for tests that need tags no writer would make, and mutagen as an
// outside reader and writer (run as a child process with an argument vector).
namespace Id3v2Fixtures {

inline QByteArray be32(quint32 v) {
    QByteArray b(4, '\0');
    b[0] = char(v >> 24);
    b[1] = char(v >> 16);
    b[2] = char(v >> 8);
    b[3] = char(v);
    return b;
}

inline QByteArray syncsafe(quint32 v) {
    QByteArray b(4, '\0');
    b[0] = char((v >> 21) & 0x7F);
    b[1] = char((v >> 14) & 0x7F);
    b[2] = char((v >> 7) & 0x7F);
    b[3] = char(v & 0x7F);
    return b;
}

inline QByteArray frame22(const char *id, const QByteArray &data) {
    QByteArray f(id, 3);
    f += be32(quint32(data.size())).mid(1);
    return f + data;
}

inline QByteArray frame23(const char *id, const QByteArray &data, quint8 status = 0,
                          quint8 format = 0) {
    return QByteArray(id, 4) + be32(quint32(data.size())) + char(status) + char(format) + data;
}

inline QByteArray frame24(const char *id, const QByteArray &data, quint8 status = 0,
                          quint8 format = 0) {
    return QByteArray(id, 4) + syncsafe(quint32(data.size())) + char(status) + char(format) + data;
}

// Encoding 0 text data.
inline QByteArray latin1Text(const QString &s) {
    return QByteArray(1, '\0') + s.toLatin1();
}

// A tag header whose size field covers `body` and `padding` zero bytes.
inline QByteArray tag(quint8 version, quint8 flags, const QByteArray &body, quint32 padding = 0) {
    QByteArray t("ID3");
    t += char(version);
    t += '\0';
    t += char(flags);
    t += syncsafe(quint32(body.size()) + padding);
    return t + body + QByteArray(qsizetype(padding), '\0');
}

inline QString python() {
    return QStringLiteral("/usr/bin/python3");
}

// mutagen's view of a file: text frames, comment, pictures, version, frame keys.
inline QJsonObject mutagenRead(const QString &path) {
    static const QString script = QStringLiteral(R"PY(
import sys, json, hashlib
from mutagen.id3 import ID3, ID3NoHeaderError
try:
    t = ID3(sys.argv[1])
except ID3NoHeaderError:
    print(json.dumps({"none": True})); sys.exit(0)
out = {"version": t.version[1]}
for k in ("TIT2","TPE1","TALB","TRCK","TDRC","TCON","TCOM","TENC","TCOP","TLAN"):
    if k in t and t[k].text:
        out[k] = str(t[k].text[0])
if "TIT2" in t:
    out["TIT2enc"] = int(t["TIT2"].encoding)
for c in t.getall("COMM"):
    if c.desc == "":
        out["COMM"] = c.text[0] if c.text else ""
out["APIC"] = [{"mime": a.mime, "desc": a.desc, "type": int(a.type),
                "sha1": hashlib.sha1(a.data).hexdigest()} for a in t.getall("APIC")]
out["frames"] = sorted(t.keys())
print(json.dumps(out))
)PY");
    const auto r = AudioFixtures::run(python(), {QStringLiteral("-c"), script, path});
    if (!r.ok)
        return QJsonObject{{QStringLiteral("error"), QString::fromUtf8(r.err)}};
    return QJsonDocument::fromJson(r.out).object();
}

// Writes a fresh tag with mutagen: version 3 or 4, text encoding 0..3.
inline bool mutagenWrite(const QString &path, int version, int encoding, const QString &title,
                         const QString &artist, const QString &album, const QString &track,
                         const QString &year, const QString &genre, const QString &comment) {
    static const QString script = QStringLiteral(R"PY(
import sys
from mutagen.id3 import ID3, TIT2, TPE1, TALB, TRCK, TDRC, TCON, COMM
path, ver, enc = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
title, artist, album, track, year, genre, comment = sys.argv[4:11]
t = ID3()
for cls, v in ((TIT2, title), (TPE1, artist), (TALB, album), (TRCK, track), (TDRC, year), (TCON, genre)):
    t.add(cls(encoding=enc, text=v))
t.add(COMM(encoding=enc, lang="eng", desc="", text=comment))
t.save(path, v2_version=ver)
)PY");
    return AudioFixtures::run(python(), {QStringLiteral("-c"), script, path,
                                         QString::number(version), QString::number(encoding), title,
                                         artist, album, track, year, genre, comment})
        .ok;
}

// Runs a short mutagen script with the file as sys.argv[1].
inline bool mutagenDo(const QString &path, const QString &body) {
    const QString script =
        QStringLiteral("import sys\nfrom mutagen.id3 import ID3, APIC, USLT, TXXX, RVA2, TIT2\n"
                       "t = ID3(sys.argv[1])\n") +
        body;
    return AudioFixtures::run(python(), {QStringLiteral("-c"), script, path}).ok;
}

// The size of the tag at the start of the bytes (0 when none).
inline qint64 tagSizeOf(const QByteArray &file) {
    if (!file.startsWith("ID3") || file.size() < 10)
        return 0;
    const auto *u = reinterpret_cast<const uchar *>(file.constData() + 6);
    return 10 + ((qint64(u[0]) << 21) | (qint64(u[1]) << 14) | (qint64(u[2]) << 7) | u[3]);
}

} // namespace Id3v2Fixtures
