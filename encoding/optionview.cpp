/*
 * Turns the settings of an encoding run into the German text lines of the options overview.
 * OptionViewSections is the entry point: it hands each helper the part of the input it needs and
 * collects the returned lists under fixed headings. The helpers decide which settings matter in
 * the current state, so a value that a switch makes irrelevant is left out or replaced by a
 * "Deaktiviert" or "Nein" text. Their lines are built by OptionViewLine, except the two
 * expert-mode lines, which are spelled out. Nothing here changes the settings or keeps state
 * between calls. OptionViewEntry depends on the order in which OptionViewSections lists its
 * sections.
 */
#include "encoding/optionview.h"

#include "core/ordnerverwaltung.h"
#include "core/settingsrecord.h"
#include "encoding/profile.h"

namespace {

// Column at which the separator starts. A label longer than this is not cut but pushes its
// separator to the right, so new labels should stay within 21 characters.
constexpr int labelWidth = 21;

QString yesNo(bool on) {
    return on ? QStringLiteral("Ja") : QStringLiteral("Nein");
}

// Looks up the text of a choice box index. An index outside the list, negative ones included, is
// shown as its number instead of reading past the list: 7 in a list of four texts gives "7".
QString entry(const QStringList &texts, int index) {
    return index >= 0 && index < texts.size() ? texts.at(index) : QString::number(index);
}

QString kbps(int value) {
    return QStringLiteral("%1 kbps").arg(value);
}

QString hz(int value) {
    return QStringLiteral("%1 Hz").arg(value);
}

QString off(const QString &label) {
    return OptionViewLine(label, QStringLiteral("Deaktiviert"));
}

// The encoder lines carry the value one blank further in.
QString encoderLine(const QString &label, const QString &value) {
    return OptionViewLine(label, value, QStringLiteral(":  "));
}

// The mode decides which bitrate lines come first; preset, channel mode, quality and resampling
// follow in every mode.
QStringList encoderLines(const TLameSettings &lame) {
    // In expert mode the typed command line stands in for the individual settings, so none of them
    // are listed. Both labels are padded by hand to 18 characters, so these two colons line up
    // with each other, not with the 21-column lines.
    if (lame.ExpertLAMEGroupBox)
        return {QStringLiteral("Expertenmodus     : AN"),
                QStringLiteral("Experten Parameter:  ") + lame.ExpertLAMEEdit};
    QStringList lines;
    switch (lame.mode) {
    case LameBitrateMode::Constant:
        lines << encoderLine(QStringLiteral("Encoder Modus"), QStringLiteral("CBR"))
              << encoderLine(QStringLiteral("Bitrate"), kbps(lameBitrate(lame.MinTrackBar)));
        break;
    case LameBitrateMode::Variable:
        lines << encoderLine(QStringLiteral("Encoder Modus"), QStringLiteral("VBR"))
              << encoderLine(QStringLiteral("Min. Bitrate"), kbps(lameBitrate(lame.MinTrackBar)))
              << encoderLine(QStringLiteral("Max. Bitrate"), kbps(lameBitrate(lame.MaxTrackBar)))
              << encoderLine(QStringLiteral("VBR Qualität"), QString::number(lame.vbrQuality));
        break;
    case LameBitrateMode::Average:
        lines << encoderLine(QStringLiteral("Encoder Modus"), QStringLiteral("ABR"))
              << encoderLine(QStringLiteral("Ø Bitrate"), kbps(lame.abrBitrate))
              << encoderLine(QStringLiteral("Min. Bitrate"), kbps(lameBitrate(lame.MinTrackBar)))
              << encoderLine(QStringLiteral("Max. Bitrate"), kbps(lameBitrate(lame.MaxTrackBar)));
        break;
    }
    // The preset list depends on the mode, so the same cbx_Presets index can name different
    // presets; the list must be fetched with the mode that is being shown.
    lines << encoderLine(QStringLiteral("Preset"),
                         entry(lamePresetTexts(lame.mode), lame.cbx_Presets))
          << encoderLine(QStringLiteral("Klangmodus"),
                         entry(lameChannelModeTexts(), lame.cbx_KlangMode))
          << encoderLine(QStringLiteral("Qualität"), entry(lameQualityTexts(), lame.cbx_LameQual))
          << encoderLine(QStringLiteral("Resample"),
                         entry(lameResampleTexts(), lame.cbx_ResampeFRQ));
    return lines;
}

// The list is never empty: either a single "Deaktiviert" line or at least one filter frequency.
QStringList filterLines(const TLameSettings &lame) {
    const bool any = lame.cbx_HighPassFilter || lame.cbx_LowPassFilter;
    // Expert mode and the all-filters-off switch both outrank the individual filter switches,
    // which may still be set underneath.
    if (lame.ExpertLAMEGroupBox || lame.cbx_AlleFilterAus || !any)
        return {off(QStringLiteral("Filter"))};
    QStringList lines;
    if (lame.cbx_HighPassFilter) {
        lines << OptionViewLine(QStringLiteral("Hochpass"), hz(lame.highPassFrequency));
        // The width is listed only inside its filter's branch, so a width switch left on without
        // its filter does not show.
        if (lame.cbx_HighPassWFilter)
            lines << OptionViewLine(QStringLiteral("Hochpass Breite"), hz(lame.highPassWidth));
    }
    if (lame.cbx_LowPassFilter) {
        lines << OptionViewLine(QStringLiteral("Tiefpass"), hz(lame.lowPassFrequency));
        if (lame.cbx_LowPassWFilter)
            lines << OptionViewLine(QStringLiteral("Tiefpass Breite"), hz(lame.lowPassWidth));
    }
    return lines;
}

// Expert mode replaces the whole list by one line, as the switches are then not taken from these
// boxes.
QStringList schalterLines(const TLameSettings &lame) {
    if (lame.ExpertLAMEGroupBox)
        return {off(QStringLiteral("Schalter"))};
    return {
        OptionViewLine(QStringLiteral("Keine Short-Blocks"), yesNo(lame.cbx_MP3SwitchShortblocks)),
        OptionViewLine(QStringLiteral("Kein Bit-Reservoir"), yesNo(lame.cbx_MP3SwitchBitSave)),
        OptionViewLine(QStringLiteral("Copyright"), yesNo(lame.cbx_MP3SwitchCopyrigth)),
        OptionViewLine(QStringLiteral("CRC Prüfsumme"), yesNo(lame.cbx_MP3SwitchCRC)),
        OptionViewLine(QStringLiteral("Strikt ISO"), yesNo(lame.cbx_MP3SwitchISO)),
        OptionViewLine(QStringLiteral("Als Kopie markieren"), yesNo(lame.cbx_MP3SwitchisCopy)),
        OptionViewLine(QStringLiteral("Kein Xing-Header"), yesNo(lame.chk_MP3NoHeaderWrite)),
        OptionViewLine(QStringLiteral("Schalter -X"), entry(lameSwitchXTexts(), lame.cbx_SwitchX)),
        OptionViewLine(QStringLiteral("Schalter -Y"), yesNo(lame.SchalterY)),
        OptionViewLine(QStringLiteral("Schalter -Z"), yesNo(lame.SchalterZ)),
        OptionViewLine(QStringLiteral("ReplayGain"),
                       entry(lameReplayGainTexts(), lame.cbx_replaygain))};
}

// Normalising and cutting share this section but are independent: the two cut lines are added even
// when normalising is off.
QStringList normLines(const TNormalizeSettings &norm, const TCutSettings &cut) {
    QStringList lines;
    if (!norm.cbx_Norm) {
        lines << off(QStringLiteral("Normalisieren"));
    } else {
        // In "%1 %" only %1 is a placeholder; the lone percent sign stays, so 98 reads "98 %".
        lines << OptionViewLine(QStringLiteral("Normalisieren"), QStringLiteral("Ja"))
              << OptionViewLine(QStringLiteral("Pegel"),
                                QStringLiteral("%1 %").arg(norm.NormProzent))
              << OptionViewLine(QStringLiteral("Lautstärke anheben"),
                                norm.LautstaerkeUeber
                                    ? QStringLiteral("%1 %").arg(norm.NormUeberProzent)
                                    : QStringLiteral("Nein"))
              << OptionViewLine(QStringLiteral("MP3Gain"), yesNo(norm.UseMp3Gain))
              << OptionViewLine(QStringLiteral("Sicherungskopie"),
                                yesNo(norm.NormCheckBoxUerbschr));
    }
    lines << OptionViewLine(QStringLiteral("Schnitt am Anfang"),
                            cut.EnabledBeginCut ? QStringLiteral("%1 Sek.").arg(cut.BeginCutSek)
                                                : QStringLiteral("Nein"))
          << OptionViewLine(QStringLiteral("Schnitt am Ende"),
                            cut.EnabledEndCut ? QStringLiteral("%1 Sek.").arg(cut.EndCutSek)
                                              : QStringLiteral("Nein"));
    return lines;
}

// An empty drive name means there is no drive, and the rip options are then left out altogether.
QStringList cdLines(const TSettingsRecord::Options &o, const QString &driveName) {
    if (driveName.isEmpty())
        return {OptionViewLine(QStringLiteral("CD-ROM"), QStringLiteral("Kein Laufwerk"))};
    return {OptionViewLine(QStringLiteral("Laufwerk"), driveName),
            OptionViewLine(QStringLiteral("Direkt zu MP3 rippen"), yesNo(o.directRipandEncode)),
            OptionViewLine(QStringLiteral("Rip Subordner"),
                           o.ripSubOrdner ? o.createRipSubOrdner : QStringLiteral("Nein")),
            OptionViewLine(QStringLiteral("CD-Text lesen"), yesNo(o.checkforCDText)),
            OptionViewLine(QStringLiteral("Alle Titel markieren"), yesNo(o.cdromMarkAll)),
            OptionViewLine(QStringLiteral("Playlist erzeugen"), yesNo(o.ripAutoCreatePlayList)),
            OptionViewLine(QStringLiteral("Auswerfen nach Rip"), yesNo(o.cdromEjectAfterRip)),
            OptionViewLine(QStringLiteral("Lesefehler wiederh."),
                           o.cdErrorReady ? QStringLiteral("%1 mal").arg(o.cdErrorReadCount)
                                          : QStringLiteral("Nein"))};
}

// The rip folder line follows ripOrdnerSyncToEncode alone: with it on, encodeFolder is shown even
// if toSaveNoUse has replaced that path in the first line.
QStringList folderLines(const TSettingsRecord::Options &o, const TOrdnerVerwaltung &f) {
    return {OptionViewLine(QStringLiteral("Datei speichern in"),
                           o.toSaveNoUse ? QStringLiteral("Eingabe- ist Ausgabeordner")
                                         : f.encodeFolder),
            OptionViewLine(QStringLiteral("Rip-Ordner"),
                           o.ripOrdnerSyncToEncode ? f.encodeFolder : f.ripFolder),
            OptionViewLine(QStringLiteral("Playlist-Ordner"), f.playlistFolder),
            OptionViewLine(QStringLiteral("Eigene Musik"), f.myMusicFolder),
            OptionViewLine(QStringLiteral("Root-Ordner"), f.dataFolder),
            OptionViewLine(QStringLiteral("Profil-Ordner"), f.profileFolder),
            OptionViewLine(QStringLiteral("Plugin-Ordner"), f.pluginFolder),
            OptionViewLine(QStringLiteral("Log-Ordner"), f.logFolder)};
}

} // namespace

// Pads with blanks on the right: "Bitrate" has 7 characters and gets 14 blanks before the
// separator.
QString OptionViewLine(const QString &label, const QString &value, const QString &separator) {
    return label.leftJustified(labelWidth, QLatin1Char(' ')) + separator + value;
}

// The position of a section in this list is the number OptionViewEntry expects, so inserting or
// moving one means changing the mapping there too. The result holds its own strings and does not
// refer back to the input's references.
QList<TOptionViewSection> OptionViewSections(const TOptionViewInput &input) {
    const TLameSettings &lame = input.profil.lame;
    const TSettingsRecord::Options &o = input.settings.options;
    return {{QStringLiteral("Encoder"), encoderLines(lame)},
            {QStringLiteral("Filter"), filterLines(lame)},
            {QStringLiteral("Schalter"), schalterLines(lame)},
            {QStringLiteral("Normalisieren"), normLines(input.profil.norm, input.profil.cut)},
            {QStringLiteral("CD-ROM"), cdLines(o, input.driveName)},
            {QStringLiteral("Ordner"), folderLines(o, input.folders)}};
}

// Sections 0 to 4 map to themselves, 5 jumps to 11, and both -1 and 6 give -1.
int OptionViewEntry(int section) {
    if (section >= 0 && section <= 4)
        return section;
    return section == 5 ? 11 : -1;
}
