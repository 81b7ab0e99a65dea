#pragma once

#include <QStringList>

class QMimeData;

// The local files and folders a drag from outside carries; empty when it carries none
// (text, links to the web).
QStringList DroppedLocalPaths(const QMimeData *mime);
