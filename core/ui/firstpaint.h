#pragma once

#include <functional>

class QWidget;

// Runs `then` once on the event loop after `window` was painted for the first time, so that
// work the first window does not need (opening the sound card, checking libraries and
// tools) does not hold up what the user sees. A window that is not painted within `latestMs`
// (a start minimised or into the tray) gets `then` after that time.
void runAfterFirstPaint(QWidget *window, int latestMs, std::function<void()> then);
