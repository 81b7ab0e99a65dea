#pragma once

class QCoreApplication;

// Qt's own texts (file dialog, the edit fields' context menu, standard buttons) come in
// English unless Qt's German catalogue is installed. Loads qtbase_de from Qt's
// translations folder and installs it in `app`, which owns it from then on. False when the
// catalogue is missing (package qt6-translations-l10n); Qt's texts then stay English.
bool installQtGermanTranslation(QCoreApplication &app);
