#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>

// A picture of one colour, encoded in `format` ("JPEG", "PNG", ...), for covers in tags,
// folders and canned server replies.
inline QByteArray EncodedPicture(const char *format, QSize size = QSize(40, 40),
                                 QColor colour = QColor(200, 40, 40)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}
