#pragma once

#include "core/folderfavorites.h"
#include "core/folderrequest.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QLineEdit;
class QPushButton;
class QTreeView;
class Prompter;
class UserValueStore;
struct TOrdnerVerwaltung;

// "Ordner suchen...": the folder-choice dialog every part of the program uses. A folder
// tree (folders only), the mounted file systems as the drive list, the path field, and per
// mode the sub-folder switch, the ";" button and "Neuen Ordner erzeugen"; favourites.
class TOrdnerMain : public QDialog {
    Q_OBJECT
public:
    struct Request {
        QString title;
        QString startText;
        int mode = 1;
        QString documentsFolder;
        bool subFolders = true;
    };

    // `store` may be null: favourites then last only while the window is open.
    TOrdnerMain(const Request &request, Prompter &prompter, UserValueStore *store,
                QWidget *parent = nullptr);

    // The chosen text with "/" after OK, empty otherwise.
    QString result() const { return m_result; }
    bool subFolders() const;

    QLineEdit *pathField() const { return m_path; }
    QCheckBox *subFolderBox() const { return m_subFolders; }
    QPushButton *newFolderButton() const { return m_newFolder; }
    QPushButton *semicolonButton() const { return m_semicolon; }
    QComboBox *favoritesBox() const { return m_favoritesBox; }
    const TFolderFavorites &favorites() const { return m_favorites; }

    // The actions behind the buttons, callable without clicking.
    void pickFolder(const QString &folder);
    void chooseFavorite(const QString &favorite);
    void addFavorite();
    void removeFavorites(const QList<int> &rows);
    bool okClick();
    void createFolder(const QString &name);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Moves the tree to the last folder of the text when it exists.
    void followTyping(const QString &text);
    void refreshFavorites();
    void saveFavorites();
    void removeFavoritesDialog();
    QString currentFolder() const;

    TOrdnerMode m_mode;
    Prompter &m_prompter;
    UserValueStore *m_store = nullptr;
    TFolderFavorites m_favorites;
    QString m_result;
    // Set while the field moves the tree, so the tree does not write the field back.
    bool m_treeFollowsField = false;
    bool m_userScrolled = false; // the tree keeps its current folder in view until then

    QFileSystemModel *m_model = nullptr;
    QTreeView *m_tree = nullptr;
    QComboBox *m_drives = nullptr;
    QLineEdit *m_path = nullptr;
    QCheckBox *m_subFolders = nullptr;
    QPushButton *m_semicolon = nullptr;
    QPushButton *m_newFolder = nullptr;
    QComboBox *m_favoritesBox = nullptr;
};

// A folder dialog for TForm1::setFolderDialog: (start, prompt, mode) -> chosen text with
// "/" or empty. "Mit Unterverzeichnissen" starts from `*subFolderSwitch` and writes it back
// on OK; the documents folder comes from `folders`.
std::function<QString(const QString &start, const QString &prompt, int dialogMode)>
MakeOrdnerMainDialog(QWidget *parent, Prompter &prompter, const TOrdnerVerwaltung &folders,
                     bool *subFolderSwitch, UserValueStore *store);
