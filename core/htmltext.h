#pragma once

#include <QString>

// Text for an HTML 4 page stored as ISO-8859-1: "&", "<", ">" and '"' become entities,
// characters beyond Latin-1 numeric references, so every value comes out as text and
// survives the page's encoding. Control characters, which HTML does not allow, become
// blanks; a lone surrogate the replacement character.
QString HtmlEscapeLatin1(const QString &text);

// The start of an HTML 4.01 Transitional page in ISO-8859-1 up to the opened body: the
// generator naming the program and its web address, `title` (HTML text), and a style
// block giving the heading (14pt), the body (8pt) and tables (9pt) `fontFamily` (a CSS
// value, already safe) and the program's link colours.
QString HtmlPageStart(const QString &title, const QString &fontFamily);
