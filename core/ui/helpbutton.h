#pragma once

#include <functional>

class QBoxLayout;
class QPushButton;
class QWidget;

// The "Hilfe" button of a window, with F1 as its key. It is enabled only with `help`
// (without help pages it stays disabled, and so does F1).
QPushButton *AddHelpButton(QWidget *window, QBoxLayout *row, const std::function<void()> &help);

// The same for a window whose help comes later: `help` runs on a click, the button starts
// disabled and the window enables it once its help is known.
QPushButton *AddLateHelpButton(QWidget *window, QBoxLayout *row, std::function<void()> help);
