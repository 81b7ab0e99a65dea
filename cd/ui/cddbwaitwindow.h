#pragma once

#include <QDialog>

class TCDDBConnect;

// The small modal window "Verbindung ..." shown while a CDDB request runs, with
// "Abbrechen" that stops it. It follows the client's requests on its own.
class TCddbWaitWindow : public QDialog {
    Q_OBJECT
public:
    TCddbWaitWindow(TCDDBConnect &connect, QWidget *parent);
};
