#pragma once

#include "filelist/filelist.h"
#include "metadata/tagexport.h"

// The texts of a file-list row that the tag export writes: size, bitrate, sampling rate,
// mode and length as the list's cells show them.
TTagExportListTexts TagExportListTexts(const TFileListRow &row);
