#pragma once

#include <QString>

// The desktop's standard folders, each ending with "/". A folder the desktop does not
// name falls back to a path under HOME; none of them needs to exist.
struct SpecialFolders {
    QString documents;
    QString music;
    QString genericData; // per-user application data (~/.local/share/)

    static SpecialFolders fromSystem();
};
