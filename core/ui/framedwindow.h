#pragma once

class QVBoxLayout;
class QWidget;

// A borderless window draws a frame of its own, so it stands out from the window it covers.
// Puts that frame over the whole of `window` and returns the layout inside it.
QVBoxLayout *framedWindowLayout(QWidget *window);
