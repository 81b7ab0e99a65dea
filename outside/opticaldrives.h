#pragma once

#include <QStringList>

// The device paths of the CD/DVD drives the system has (/dev/sr0, ...); empty without any.
QStringList FindOpticalDrives();
