#include "core/mainframerules.h"

#include "core/actioncatalog.h"
#include "core/prompter.h"

namespace {
constexpr OutsidePart kOutsideParts[] = {OutsidePart::Lame, OutsidePart::Mp3Gain,
                                         OutsidePart::Mp3Val, OutsidePart::SoundOutput,
                                         OutsidePart::CdDrive};

unsigned bitOf(OutsidePart part) {
    return 1u << unsigned(part);
}
} // namespace

QStringList ActionsNeeding(OutsidePart part) {
    switch (part) {
    case OutsidePart::Lame:
        // Everything that ends in lame: encoding, decoding, the conversions and rips to MP3.
        return {QStringLiteral("EncodeFile"),   QStringLiteral("DecodeFile"),
                QStringLiteral("ReEncodeFile"), QStringLiteral("act_OGGtoMP3"),
                QStringLiteral("act_WMAtoMP3"), QStringLiteral("act_M4AtoMP3"),
                QStringLiteral("act_AACtoMP3"), QStringLiteral("MM_RipEncode")};
    case OutsidePart::Mp3Gain:
        return {QStringLiteral("MM_MP3Normalisieren")};
    case OutsidePart::Mp3Val:
        return {QStringLiteral("act_MP3Val")};
    case OutsidePart::SoundOutput:
        return {QStringLiteral("PlayModeOnOff"), QStringLiteral("PlayOneSong"),
                QStringLiteral("acn_VolumeControl")};
    case OutsidePart::CdDrive:
        return {QStringLiteral("RipOnOff")};
    }
    return {};
}

QString MissingPartText(OutsidePart part) {
    const auto program = [](const char *name, const char *what) {
        return QStringLiteral("Nicht verfügbar: %1 (%2) wurde nicht gefunden. Bitte das Paket "
                              "\"%1\" installieren.")
            .arg(QLatin1String(name), QString::fromUtf8(what));
    };
    switch (part) {
    case OutsidePart::Lame:
        return program("lame", "MP3-Encoder");
    case OutsidePart::Mp3Gain:
        return program("mp3gain", "MP3-Normalisierer");
    case OutsidePart::Mp3Val:
        return program("mp3val", "MP3-Prüfer");
    case OutsidePart::SoundOutput:
        return QStringLiteral("Nicht verfügbar: Es wurde kein Audio-Ausgabegerät gefunden. Bitte "
                              "ein Gerät anschließen und Zelvanore neu starten.");
    case OutsidePart::CdDrive:
        return QStringLiteral("Nicht verfügbar: Es wurde kein CD-Laufwerk gefunden.");
    }
    return {};
}

TActionEnabler::TActionEnabler() = default;

void TActionEnabler::setRowCount(int rows) {
    m_rows = rows < 0 ? 0 : rows;
}

void TActionEnabler::setHandled(const QString &name, bool handled) {
    if (handled)
        m_handled.insert(name);
    else
        m_handled.remove(name);
}

void TActionEnabler::setAllowed(const QString &name, bool allowed) {
    if (allowed)
        m_forbidden.remove(name);
    else
        m_forbidden.insert(name);
}

void TActionEnabler::setPartAvailable(OutsidePart part, bool available) {
    if (available)
        m_missing &= ~bitOf(part);
    else
        m_missing |= bitOf(part);
}

QString TActionEnabler::missingReason(const QString &name) const {
    for (OutsidePart part : kOutsideParts)
        if ((m_missing & bitOf(part)) && ActionsNeeding(part).contains(name))
            return MissingPartText(part);
    return QString();
}

bool TActionEnabler::isEnabled(const QString &name) const {
    const ActionSpec *entry = ActionCatalog::find(name);
    if (!entry || entry->neverEnabled)
        return false;
    if (!isHandled(name) || !isAllowed(name) || !missingReason(name).isEmpty())
        return false;
    return !entry->needsRows || m_rows > 0;
}

ActionTips TActionEnabler::tips(const QString &name) const {
    const QString reason = missingReason(name);
    if (!reason.isEmpty())
        return {reason, reason};
    const ActionSpec *entry = ActionCatalog::find(name);
    if (!entry)
        return {};
    const QString hint = displayText(entry->hint);
    return {hint, hint};
}

int normalisedToolBarView(int view) {
    return view >= 0 && view <= 4 ? view : 0;
}

ToolBarLook toolBarLookFor(int view) {
    switch (normalisedToolBarView(view)) {
    case 1:
        return {true, Qt::ToolButtonTextBesideIcon};
    case 2:
        return {true, Qt::ToolButtonIconOnly};
    case 3:
        return {true, Qt::ToolButtonTextOnly};
    case 4:
        // Hidden; the style stays the default so that showing it again looks as before.
        return {false, Qt::ToolButtonTextUnderIcon};
    default:
        return {true, Qt::ToolButtonTextUnderIcon};
    }
}

WindowShowMode windowShowModeFor(int show) {
    if (show == 1)
        return WindowShowMode::Maximised;
    if (show == 2)
        return WindowShowMode::SavedPlace;
    return WindowShowMode::DesignPlace;
}

Qt::DockWidgetArea dockAreaForSide(int side) {
    switch (side) {
    case DockPlacement::Right:
        return Qt::RightDockWidgetArea;
    case DockPlacement::Top:
        return Qt::TopDockWidgetArea;
    case DockPlacement::Bottom:
        return Qt::BottomDockWidgetArea;
    default:
        return Qt::LeftDockWidgetArea;
    }
}

int sideForDockArea(Qt::DockWidgetArea area) {
    switch (area) {
    case Qt::RightDockWidgetArea:
        return DockPlacement::Right;
    case Qt::TopDockWidgetArea:
        return DockPlacement::Top;
    case Qt::BottomDockWidgetArea:
        return DockPlacement::Bottom;
    default:
        return DockPlacement::Left;
    }
}
