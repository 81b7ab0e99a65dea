#pragma once

#include <QString>

// The German message for an audio-engine error code; empty for 0 and unknown codes.
QString BassErrorText(int code);
