#include "core/actioncatalog.h"

#include <QHash>

namespace {

enum Flag : unsigned {
    None = 0,
    Check = 1,  // check action
    Rows = 2,   // needs rows in the file list
    Never = 4,  // never enabled
    Hidden = 8, // shortcut only
};

struct Row {
    const char *name;
    const char *caption;
    const char *iconText;
    const char *hint;
    const char *shortcut;
    const char *icon;
    unsigned flags;
};

struct Group {
    const char *category;
    std::initializer_list<Row> rows;
};

// The table is written as plain literals so that captions and shortcuts can be read
// against the texts they come from; it is turned into ActionSpec once, on first use.
const std::initializer_list<Group> kGroups = {
    {"Datei",
     {
         {"Beenden", "Programm Beenden", "Beenden", "Zelvanore beenden", "", "application-exit",
          None},
         {"PlaylistNew", "Neue Playliste", "", "Eine neue, leere Playliste beginnen", "Alt+N",
          "document-new", None},
         {"PlaylistLoad", "Playliste öffnen", "", "Eine Playliste in die Dateiliste laden", "Alt+L",
          "document-open", None},
         {"PlaylistSave", "Playliste speichern", "", "Die aktuelle Playliste speichern", "Alt+S",
          "document-save", Rows},
         {"PlaylistSaveAs", "Playliste speichern unter...", "",
          "Die aktuelle Playliste unter einem neuen Namen speichern", "Ctrl+U", "document-save-as",
          Rows},
         {"PlaylistErase", "Playliste löschen", "", "Löscht die aktuell ausgewählte Playliste", "",
          "edit-delete", None},
         {"Playlistenverwaltung", "Playlistenverwaltung", "Playlisten",
          "Playlisten und Kategorien verwalten", "", "view-list-symbolic", None},
         {"Profilladen", "Profil laden", "", "Encoder-Einstellungen aus einem Profil laden",
          "Ctrl+L", "", None},
         {"Profilspeichern", "Profil speichern", "",
          "Encoder-Einstellungen in einem Profil speichern", "Ctrl+S", "", None},
         {"Optionen", "&Optionen", "Optionen", "Einstellungen von Zelvanore", "Alt+O",
          "preferences-system", None},
         {"atn_QuickSaveOrdner", "Quick \"Datei Speichern in ...\"", "",
          "Den Zielordner schnell festlegen", "Ctrl+Alt+Q", "", Hidden},
         {"mm_FavoritesAdd", "Favoriten hinzufügen", "",
          "Die aktuelle Playliste zu den Favoriten hinzufügen", "", "bookmark-new", Rows},
         {"mm_FavoritesDel", "Favoriten löschen", "", "Einträge aus den Favoriten entfernen", "",
          "", None},
     }},
    {"Edit",
     {
         {"InsertFiles", "Hinzufügen", "", "Sounddateien zur Liste hinzufügen", "", "list-add",
          None},
         {"OrdnerSuche", "Finde Soundfiles", "", "Ordner nach Sounddateien durchsuchen", "",
          "system-search", None},
         {"FileRename", "Umbenennen", "", "Markierte Dateien umbenennen", "Alt+U", "", Rows},
         {"FileCopy", "Kopieren", "", "Markierte Dateien in einen Ordner kopieren", "Alt+C",
          "edit-copy", Rows},
         {"FileMove", "Verschieben", "", "Markierte Dateien in einen Ordner verschieben", "Alt+V",
          "edit-cut", Rows},
         {"DeleteFiles", "Löschen", "", "Markierte Dateien aus der Liste entfernen", "",
          "list-remove", Rows},
         {"ClearList", "Liste löschen", "", "Alle Dateien aus der Liste entfernen", "Shift+Del",
          "edit-clear", Rows},
         {"DeleteKorb", "Löschen in Papierkorb", "",
          "Markierte Dateien in den Papierkorb verschieben", "Ctrl+Del", "user-trash", Rows},
         {"AllMark", "Alles markieren", "", "Alle Dateien der Liste markieren", "Num++",
          "edit-select-all", Rows},
         {"UnMarkAll", "Alle Markierungen aufheben", "", "Keine Datei der Liste markieren", "Num+-",
          "", Rows},
         {"UmkehrMark", "Markierung umkehren", "", "Markierte und nicht markierte Dateien tauschen",
          "Num+*", "", Rows},
         {"WAV_Mark", "WAV markieren", "", "Alle WAV-Dateien markieren", "Ctrl+Alt+W", "", Rows},
         {"MP3_Mark", "MP3 markieren", "", "Alle MP3-Dateien markieren", "Ctrl+Alt+M", "", Rows},
         {"OGG_Mark", "OGG markieren", "", "Alle OGG-Dateien markieren", "Ctrl+Alt+O", "", Rows},
         {"WMA_Mark", "WMA markieren", "", "Alle WMA-Dateien markieren", "Ctrl+Alt+A", "", Rows},
         {"AAC_Mark", "AAC markieren", "", "Alle AAC-Dateien markieren", "Ctrl+Alt+C", "", Rows},
         {"MP4_Mark", "MP4 / M4A markieren", "", "Alle MP4- und M4A-Dateien markieren",
          "Ctrl+Alt+4", "", Rows},
         {"Def_Mark", "Suchen und Markierung setzen", "",
          "Dateien markieren, deren Spalten einen Text enthalten", "", "edit-find", Rows},
         {"act_OneCharBig", "Erstes Zeichen groß", "", "Dateiname: erstes Zeichen groß", "Alt+Z",
          "", Rows},
         {"act_OneCarWordBig", "Erstes Zeichen von jedem Wort groß", "",
          "Dateiname: erstes Zeichen jedes Wortes groß", "Alt+W", "", Rows},
         {"act_ExtSmall", "Nur Erweiterung klein", "", "Dateiname: Erweiterung klein", "Alt+R", "",
          Rows},
         {"act_allSmall", "Alle Zeichen klein", "", "Dateiname: alle Zeichen klein", "Alt+K", "",
          Rows},
         {"act_allBig", "Alle Zeichen groß", "", "Dateiname: alle Zeichen groß", "Alt+G", "", Rows},
         {"Eigenschaften", "Eigenschaften", "", "Eigenschaften der Datei anzeigen", "Ctrl+Alt+E",
          "document-properties", Rows},
         {"PUP_OpenFolder", "als Ordner öffnen", "",
          "Den Ordner der Datei in der Dateiverwaltung öffnen", "Ctrl+Alt+X", "folder-open", Rows},
         {"PUP_OpenExplore", "als Explore öffnen", "",
          "Den Ordner der Datei mit Ordnerbaum in der Dateiverwaltung öffnen", "Ctrl+Alt+Z", "",
          Rows},
         {"MM_ToolBarViewUnder", "Symboltext unter", "", "Toolbar anzeigen Symboltext unter", "",
          "", Check},
         {"MM_ToolBarViewRight", "Symboltext rechts", "", "Toolbar anzeigen Symboltext rechts", "",
          "", Check},
         {"MM_ToolBarViewNoText", "ohne Symboltext", "", "Toolbar anzeigen ohne Symboltext", "", "",
          Check},
         {"MM_ToolBarViewTextOnly", "nur Symboltext", "", "Toolbar anzeigen nur Text", "", "",
          Check},
         {"MM_ToolBarViewHide", "ausblenden", "", "Toolbar ausblenden", "", "", Check},
         {"MM_Filter", "Filter", "", "Filterzeile über der Dateiliste ein-/ausblenden",
          "Ctrl+Alt+F", "", Check},
         {"MM_TagEditor", "Tag Editor", "", "Tag Editor ein-/ausblenden", "Alt+E", "", Check},
         {"MM_OptionView", "Optionenübersicht", "", "Optionen-Übersicht ein-/ausblenden", "Ctrl+O",
          "", Check},
         {"MM_CoverView", "Cover anzeigen", "", "Cover ein-/ausblenden", "", "", Check},
         {"MM_GridLines", "Gitternetzlinie", "", "Dateiliste mit Gitternetzlinien", "Ctrl+G", "",
          Check},
         {"MM_StatusBar", "Statuszeile", "", "Statuszeile ein-/ausblenden", "", "", Check},
     }},
    {"Working",
     {
         {"EncodeFile", "Umwandeln WAV in MP3", "Erzeuge MP3",
          "WAV-Dateien der Liste in MP3 umwandeln", "", "go-next", Rows},
         {"DecodeFile", "Umwandeln MP3 in WAV", "Erzeuge WAV",
          "MP3-Dateien der Liste in WAV umwandeln", "Ctrl+D", "go-previous", Rows},
         {"ReEncodeFile", "MP3 Neu Codieren", "",
          "MP3-Dateien mit den aktuellen Einstellungen neu codieren", "", "", Rows},
         {"act_OGGtoWAV", "Umwandeln OGG in WAV", "", "OGG Vorbis zu WAV Konverter", "", "", Rows},
         {"act_WMAtoWAV", "Umwandeln WMA in WAV", "", "WMA zu WAV Konverter", "", "", Rows},
         {"act_M4AtoWAV", "Umwandeln MP4 in WAV", "", "AAC/MP4 zu WAV Konverter", "", "", Rows},
         {"act_AACtoWAV", "Umwandeln AAC in WAV", "", "AAC/MP4 zu WAV Konverter", "", "", Rows},
         {"act_OGGtoMP3", "Umwandeln OGG in MP3", "", "OGG Vorbis zu MP3 Konverter", "", "", Rows},
         {"act_WMAtoMP3", "Umwandeln WMA in MP3", "", "WMA zu MP3 Konverter", "", "", Rows},
         {"act_M4AtoMP3", "Umwandeln MP4 in MP3", "", "AAC/MP4 zu MP3 Konverter", "", "", Rows},
         {"act_AACtoMP3", "Umwandeln AAC in MP3", "", "AAC/MP4 zu MP3 Konverter", "", "", Rows},
         {"MM_WAVNormalisieren", "WAV Normalisieren", "", "Markierte WAV-Dateien normalisieren",
          "Ctrl+N", "", Rows},
         {"MM_MP3Normalisieren", "MP3 Normalisieren", "",
          "Markierte MP3-Dateien mit MP3Gain normalisieren", "", "", Rows},
         {"act_MP3Val", "MP3 Reparieren (MP3Val)", "",
          "Markierte MP3-Dateien mit MP3Val prüfen und reparieren", "", "", Rows},
         {"MM_FindDub", "Sounddatei Dubletten suchen", "", "Sound Dubletten suchen...", "", "",
          None},
         {"MM_RecordFile", "Aufnahme", "", "Songs von der Soundkarte aufnehmen", "Alt+A",
          "media-record", None},
         {"MM_ToolAppend", "Tool bearbeiten", "", "Externe Programme für das Menü Tools bearbeiten",
          "Ctrl+Alt+T", "", None},
     }},
    {"Ripping",
     {
         {"RipOnOff", "CD-ROM", "",
          "kein CD-ROM Laufwerk Aktiv.\r\n\r\nHinweis:\r\nSobalt Sie auf den Button klicken, wird "
          "eine Datei \"Zelvanore_FileBak.zvt\"\r\nangelegt. Die wieder mit \"Playliste laden\" "
          "geöffnet werden kann.",
          "", "media-optical", Check},
         {"RipCD", "nur Rippen", "Rippen zu MP3", "Die markierten Tracks der Audio-CD rippen", "",
          "media-optical", None},
         {"CDReLoad", "CD Aktual.", "", "Die eingelegte Audio-CD neu einlesen", "", "view-refresh",
          None},
         {"act_OpenCdImage", "CD-Abbild öffnen...", "",
          "Ein CD-Abbild (CUE/BIN) wie eine Audio-CD im Laufwerk öffnen", "", "media-optical",
          None},
         {"FreeDB", "FreeDB", "",
          "Songtitel von lokaler FreeDB oder über das Internet für die eingelegte Audio-CD "
          "ermitteln.\r\nFalls in der Datenbank vorhanden...",
          "", "network-server", None},
         {"acn_Eject", "Eject", "", "Die CD auswerfen bzw. das Laufwerk schließen", "",
          "media-eject", None},
         {"acn_RipTo", "Speichern in...", "", "Speichern in:\n", "", "folder", None},
         {"MM_RipNur", "Nur Rippen", "", "nur Rippen der Sounddateien ", "", "", Check},
         {"MM_RipListe", "Rippen zu Liste", "",
          "Rippen der Sounddateien und übernahme in eine neue Liste", "", "", Check},
         {"MM_RipEncode", "Rippen zu MP3", "",
          "Rippen der Sounddateien, anschließend startet autom. der Encoder", "", "", Check},
         {"MM_FreeDBSenden", "FreeDB Daten senden", "", "Die Daten der Audio-CD an FreeDB senden",
          "", "", Never},
         {"MM_CreateFreeDBIndex", "Index für FreeDB erstellen", "",
          "Erzeugt Indizesfiles für die Intensive FreeDB suche bei der CD-ROM abfrage. Sie "
          "erhalten ggf. mehrere Einträge zur auswahl...",
          "", "", None},
     }},
    {"Player",
     {
         {"PlayModeOnOff", "Play Modus", "", "Player-Modus ein-/ausschalten", "Ctrl+P",
          "multimedia-player", Check},
         {"PlayerPlay", "Play", "", "Wiedergabe starten", "", "media-playback-start", Rows},
         {"PlayerStop", "Stop", "", "Wiedergabe stoppen", "", "media-playback-stop", None},
         {"PlayerPause", "Pause", "", "Wiedergabe anhalten", "", "media-playback-pause", Check},
         {"PlayerBefor", "Vorherige Track", "", "Vorherigen Track abspielen", "",
          "media-skip-backward", None},
         {"PlayerNext", "Nächste Track", "", "Nächsten Track abspielen", "", "media-skip-forward",
          None},
         {"PlayOneSong", "Play/Stop Song", "", "Markierten Song abspielen oder stoppen",
          "Ctrl+Alt+P", "", Rows},
         {"MM_RandomPlay", "Zufällige Wiedergabe", "", "Songs in zufälliger Reihenfolge abspielen",
          "", "media-playlist-shuffle", Check},
         {"MM_RepeatPlay", "Wiederholen", "", "Die Liste wiederholt abspielen", "",
          "media-playlist-repeat", Check},
         {"acn_VolumeControl", "Lautstärkedialog öffnen", "", "Volume Control", "Ctrl+Alt+V",
          "audio-volume-high", None},
     }},
    {"ID3Tag",
     {
         {"ID3Tag", "ID3-Tag", "", "ID3-Tags der markierten MP3-Dateien bearbeiten", "Ctrl+T",
          "document-properties", Rows},
         {"RenamTool", "Umbenennungstool", "", "Markierte Dateien nach ID3-Tag umbenennen",
          "Ctrl+Alt+U", "", Rows},
         {"act_EditUserGenre", "Benutzerdefinierte Genres bearbeiten", "",
          "Benutzerdefinierte Genres bearbeiten/löschen", "", "", None},
         {"act_SearchID3TaginC", "MP3-Dateien / Playlisten suchen", "",
          "Suche im ID3-Tag/Playlisten nach MP3 Dateien", "Ctrl+Alt+S", "", None},
         {"act_SearchLocalFreeDB", "In FreeDB Suchen && Tag", "",
          "In der FreeDB suchen und manuell die ID3-Tags zuordnen.", "", "", None},
         {"act_FreeDBInternetsuche", "Im Internet in FreeDB suchen", "",
          "Im Internet in der FreeDB suchen (erfordert eine Online Verbindung zum Internet!)", "",
          "web-browser", None},
         {"acn_CoverLoad", "&Cover suchen", "Cover", "Ein Cover für den Ordner der Datei suchen",
          "Ctrl+Alt+B", "image-x-generic", Rows},
         {"POP_Erase", "Cover löschen", "", "Cover in MP3-Dateien und/oder im Ordner löschen", "",
          "", Rows},
         {"POP_WriteCovertToOrdner", "Cover aus MP3 in Ordner schreiben", "",
          "Das angezeigte Cover als Ordner-Cover speichern", "", "", Rows},
         {"POP_WriteCoverToMP3", "Cover in MP3's schreiben", "",
          "Das angezeigte Cover in die markierten MP3-Dateien schreiben", "", "", Rows},
     }},
    {"Hilfe",
     {
         {"acn_Help", "Hilfe", "Hilfe aufrufen", "Die Hilfe von Zelvanore aufrufen", "F1",
          "help-contents", None},
         {"NewVersion", "Auf neue Version prüfen", "",
          "Auf der Zelvanore Homepage nach einer neuen Version fragen, die dann heruntergeladen "
          "werden kann",
          "", "software-update-available", None},
         {"MM_Spenden", "Spenden", "", "Die Entwicklung von Zelvanore unterstützen", "", "", None},
         {"LameHomepage", "Lame Homepage", "", "Die Homepage des LAME-Projekts öffnen", "", "",
          None},
         {"ZelvanoreHomepage", "&Zelvanore Homepage", "", "Die Homepage von Zelvanore öffnen", "",
          "", None},
         {"MM_Info", "&Info über Zelvanore...", "", "Infos zum Programm", "Ctrl+I", "help-about",
          None},
     }},
};

std::vector<ActionSpec> buildCatalog() {
    std::vector<ActionSpec> specs;
    for (const Group &group : kGroups) {
        for (const Row &row : group.rows) {
            ActionSpec s;
            s.name = QString::fromUtf8(row.name);
            s.caption = QString::fromUtf8(row.caption);
            s.iconText = QString::fromUtf8(row.iconText);
            s.hint = QString::fromUtf8(row.hint);
            s.shortcut = QString::fromUtf8(row.shortcut);
            s.category = QString::fromUtf8(group.category);
            s.iconName = QString::fromUtf8(row.icon);
            s.checkable = row.flags & Check;
            s.needsRows = row.flags & Rows;
            s.neverEnabled = row.flags & Never;
            s.hidden = row.flags & Hidden;
            specs.push_back(std::move(s));
        }
    }
    return specs;
}

} // namespace

namespace ActionCatalog {

const std::vector<ActionSpec> &all() {
    static const std::vector<ActionSpec> specs = buildCatalog();
    return specs;
}

const ActionSpec *find(const QString &name) {
    static const QHash<QString, const ActionSpec *> index = [] {
        QHash<QString, const ActionSpec *> h;
        for (const ActionSpec &s : all())
            h.insert(s.name, &s);
        return h;
    }();
    return index.value(name, nullptr);
}

QStringList categories() {
    QStringList result;
    for (const Group &group : kGroups)
        result << QString::fromUtf8(group.category);
    return result;
}

QStringList toolBarViewActions() {
    return {QStringLiteral("MM_ToolBarViewUnder"), QStringLiteral("MM_ToolBarViewRight"),
            QStringLiteral("MM_ToolBarViewNoText"), QStringLiteral("MM_ToolBarViewTextOnly"),
            QStringLiteral("MM_ToolBarViewHide")};
}

} // namespace ActionCatalog
