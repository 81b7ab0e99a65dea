#include "filelist/tagexporttexts.h"

TTagExportListTexts TagExportListTexts(const TFileListRow &row) {
    return {FileListCellText(row, ColSize), FileListCellText(row, ColBitrate),
            FileListCellText(row, ColSamplerate), FileListCellText(row, ColMode),
            FileListCellText(row, ColLength)};
}
