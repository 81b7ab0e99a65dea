#pragma once

#include <QString>

// The scrambled form older versions kept the proxy password in ("ProxyPasswort"). Today the
// password lives in the keyring; this is only needed to read such a value once and move it.
// Key: the bytes of the proxy user name, position wrapping after its last byte. Each
// password byte c becomes the decimal text of ((c - key) mod 256) * 4 followed by "#".
// Texts are taken as Latin-1 bytes, the code page those files were written in.
namespace ProxyScrambler {
// An empty user name gives an empty text.
QString encode(const QString &password, const QString &userName);
// Pieces that are no number count as 0; an empty text or user name gives an empty password.
QString decode(const QString &stored, const QString &userName);
} // namespace ProxyScrambler
