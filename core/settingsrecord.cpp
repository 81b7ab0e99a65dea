#include "core/settingsrecord.h"

#include <QThread>

namespace SettingsDefaults {

QString freeDBEmail() {
    return QStringLiteral("zelvanore@localhost");
}

QStringList freeDBServers() {
    return {QStringLiteral("http://gnudb.gnudb.org/~cddb")};
}

namespace {
DockPlacement panel(bool show, int pos, int width, int posInDock, int unDockHeight) {
    DockPlacement p;
    p.show = show;
    p.dockedPos = pos;
    p.dockedWidth = width;
    p.dockedHeigth = 130;
    p.dockedSHeigth = 100;
    p.dockedSWidth = 0;
    p.dockedPosInDock = posInDock;
    p.unDockPosX = 0;
    p.unDockPosY = 0;
    p.unDockHeight = unDockHeight;
    p.unDockWidth = width;
    p.floating = false;
    return p;
}
} // namespace

DockPlacement editWindow() {
    return panel(true, DockPlacement::Left, 200, 0, 380);
}
DockPlacement optionView() {
    return panel(false, DockPlacement::Right, 230, 0, 380);
}
DockPlacement coverView() {
    return panel(true, DockPlacement::Right, 230, 140, 230);
}

int encoderCount() {
    return ClampEncoderCount(QThread::idealThreadCount());
}

} // namespace SettingsDefaults

int ClampEncoderCount(int count) {
    return qBound(1, count, 32);
}

TSettingsRecord TSettingsRecord::defaults(const QSize &screenSize, int fileListTop) {
    TSettingsRecord r;
    r.window.width = screenSize.width() / 2;
    r.window.heigth = screenSize.height() / 2;
    r.editWindow.unDockPosY = fileListTop;
    r.optionView.unDockPosY = fileListTop;
    r.coverView.unDockPosY = fileListTop;
    return r;
}

const QStringList &TSettingsRecord::SearchLokalFreeDB::categories() {
    static const QStringList names{
        QStringLiteral("Newage"), QStringLiteral("Rock"),      QStringLiteral("Misc"),
        QStringLiteral("Blues"),  QStringLiteral("Classical"), QStringLiteral("Country"),
        QStringLiteral("Data"),   QStringLiteral("Folk"),      QStringLiteral("Jazz"),
        QStringLiteral("Reggae"), QStringLiteral("Soundtrack")};
    return names;
}
