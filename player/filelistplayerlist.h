#pragma once

#include "player/playerlist.h"

class TFileList;

// The window's file list as the player sees it: the current row is the selected one.
class FileListPlayerList final : public PlayerList {
public:
    explicit FileListPlayerList(TFileList &list) : m_list(list) {}

    int rowCount() const override;
    int selectedRow() const override;
    void selectRow(int row) override;
    QString fullPath(int row) const override;
    SoundKind kind(int row) const override;
    QString columnText(int row, int column) const override;
    bool cdMode() const override;

private:
    TFileList &m_list;
};
