/*
 * Turns a password into text and back by shifting its bytes by those of the user name, so decode()
 * needs the same name encode() got; neither keeps state.
 */
#include "core/proxyscrambler.h"

#include <QByteArray>
#include <QStringList>

namespace ProxyScrambler {

QString encode(const QString &password, const QString &userName) {
    const QByteArray key = userName.toLatin1();
    if (key.isEmpty())
        return QString();
    const QByteArray plain = password.toLatin1();
    QString out;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        // Without quint8, bytes above 127 would turn negative where char is signed.
        const int c = quint8(plain[i]);
        const int k = quint8(key[i % key.size()]);
        // C++ leaves a negative remainder for a negative dividend: c 97 and k 98 give -1, which
        // adding 256 turns into 255, stored as 1020.
        const int d = ((c - k) % 256 + 256) % 256;
        out += QString::number(d * 4) + QLatin1Char('#');
    }
    return out;
}

QString decode(const QString &stored, const QString &userName) {
    const QByteArray key = userName.toLatin1();
    if (key.isEmpty() || stored.isEmpty())
        return QString();
    QStringList pieces = stored.split(QLatin1Char('#'));
    // The text after the last "#" is a piece only when something stands there.
    if (pieces.last().isEmpty())
        pieces.removeLast();
    QByteArray plain;
    plain.reserve(pieces.size());
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        bool ok = false;
        int n = pieces[i].trimmed().toInt(&ok, 10);
        if (!ok)
            n = 0;
        const int d = n / 4;
        const int k = quint8(key[i % key.size()]);
        plain.append(char(((d + k) % 256 + 256) % 256));
    }
    return QString::fromLatin1(plain);
}

} // namespace ProxyScrambler
