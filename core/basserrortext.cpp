#include "core/basserrortext.h"

#include <QHash>

QString BassErrorText(int code) {
    static const QHash<int, QString> texts = {
        {1, QStringLiteral("Ungenügend freier Speicher")},
        {2, QStringLiteral("Datei kann nicht geöffnet werden!")},
        {3, QStringLiteral("Kann keinen freine Soundtreiber finden")},
        {4, QStringLiteral("Sample Buffer ist ungültig")},
        {5, QStringLiteral("Ungültiges Handle")},
        {6, QStringLiteral("Sampleformat wird nicht unterstützt!")},
        {7, QStringLiteral("Ungültige Playback position")},
        {8, QStringLiteral("_Init konnte nicht komplett aufgerufent werden!")},
        {9, QStringLiteral("_Start konnte nicht komplett aufgerufen werden")},
        {12, QStringLiteral("Keine CD im Laufwerk!")},
        {13, QStringLiteral("Ungültige Tracknummer!")},
        {14, QStringLiteral("Fehler. _Init wurde schon ausgeführt!")},
        {17, QStringLiteral("Dieser Track ist kein Audiotrack!")},
        {18, QStringLiteral("Es gibt keinen freien Channel")},
        {19, QStringLiteral("Ein ungültiger Dateityp wurde angegeben")},
        {20, QStringLiteral("Ein oder mehr Parameter sind ungültig")},
        {23, QStringLiteral("Ungültige Gerätenummer")},
        {24, QStringLiteral("Not Playing")},
        {25, QStringLiteral("Ungültige Sampelrate")},
        {27, QStringLiteral("Der Stream ist kein Dateistream")},
        {33, QStringLiteral("Datei kann nicht erzeugt werden")},
        {37, QStringLiteral("Datei kann nicht dekodiert werden!")},
        {38, QStringLiteral("Decode fehler")},
        {39, QStringLiteral("Die benötigte DirectX Version ist nicht installiert")},
        {40, QStringLiteral("Verbinndungs Timeout")},
        {41,
         QStringLiteral("Dateiformat wird nicht unterstützt!\rBei AAC && MP4 Plugin "
                        "installieren (Ist das Plugin installiert, ist es keine Audio-Datei!)")},
        {42, QStringLiteral("Unavailable Speaker")},
        {43, QStringLiteral("Falsche Version")},
        {44, QStringLiteral("Unbekannter/nicht unterstützter Codec!")},
        {1000, QStringLiteral("Die WMA Datei ist durch DRM (Digital Right Management) geschützt!")},
        {1001, QStringLiteral("Der benötigte WMA Codec ist nicht installiert. Installieren Sie "
                              "den Windows-Media Codec!")},
        {1002, QStringLiteral("Zugriff verweigert. User oder Password ungültig!")},
        {1004, QStringLiteral("individualization is needed!")},
        {-1, QStringLiteral("Unbekannter Fehler!")},
    };
    return texts.value(code);
}
