#pragma once

#include "metadata/readtags.h"

class QWidget;

// The window "Preview ID3-Tags": both tags of a file side by side, shown modally.
void ShowTagPreview(QWidget *parent, const TTagRecord &tags);
