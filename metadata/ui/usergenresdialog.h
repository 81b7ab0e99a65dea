#pragma once

#include <QDialog>
#include <QStringList>

class Prompter;
class QListWidget;
class TUserGenres;

// "Benutzerdefinierte Genres bearbeiten/löschen": the user genres as an editable list; a
// row emptied deletes its genre once OK is pressed.
class TUserGenresDialog : public QDialog {
    Q_OBJECT
public:
    explicit TUserGenresDialog(const QStringList &genres, QWidget *parent = nullptr);
    // The rows as they stand, in list order.
    QStringList rows() const;

private:
    QListWidget *m_list = nullptr;
};

// Runs the window over `parent`; after OK the user genres take the edited rows and the
// notice that other windows see them after a restart is shown. True after OK.
bool EditUserGenres(TUserGenres &genres, Prompter &prompter, QWidget *parent);
