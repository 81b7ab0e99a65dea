#pragma once

#include "core/settingsrecord.h"

#include <QDialog>
#include <functional>

class QLabel;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

// The options window "Optionen": a page tree beside the pages, with a title panel that
// shows the caption of the page chosen. Pages are numbered in tree order, depth first,
// as the overview panel refers to them. The subsystems add their pages.
class TOption : public QDialog {
    Q_OBJECT
public:
    // Runs "Profil laden" or "Profil speichern"; returns the path loaded or saved, or an
    // empty text when nothing happened.
    using ProfileAction = std::function<QString()>;

    explicit TOption(const TSettingsRecord &settings, QWidget *parent = nullptr);
    ~TOption() override;

    // Adds a page to the tree below `parentItem` (top level when null), at `position`
    // among its siblings (at the end when negative). The window takes ownership of `page`.
    QTreeWidgetItem *addPage(const QString &caption, QWidget *page,
                             QTreeWidgetItem *parentItem = nullptr, int position = -1);
    // Number of tree entries, and the entry number of a caption (-1 when absent).
    int entryCount() const;
    int entryOf(const QString &caption) const;
    // The first tree entry with that caption, or null.
    QTreeWidgetItem *itemOf(const QString &caption) const;
    // Puts the top-level entries named in `order` first, in that order, each with its
    // branch; the others follow in the order they had.
    void orderTopLevel(const QStringList &order);
    // Shows the page of tree entry `entry` (depth-first number); false when there is none.
    bool showEntry(int entry);
    // Shows the window modally at tree entry `entry`.
    int execAt(int entry);
    QString currentCaption() const;
    QWidget *currentPage() const;

    // Re-reads every page from the records, e.g. after a profile was loaded.
    void refreshPages();

    void setProfileActions(ProfileAction load, ProfileAction save);
    // The help button (and F1) opens the help of the page shown; without one it is disabled.
    void setHelp(std::function<void(const QString &caption)> help);

Q_SIGNALS:
    // A profile was loaded or saved through the window's menu.
    void profileChosen(const QString &path);
    // Asks every page to show its record again.
    void pagesRefresh();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void createFrame();
    void runProfileAction(const ProfileAction &action);
    void pageChosen(QTreeWidgetItem *item);
    QTreeWidgetItem *itemAt(int entry) const;

    const TSettingsRecord &m_settings;
    QTreeWidget *m_tree = nullptr;
    bool m_sized = false; // the first show gave the window its size
    QStackedWidget *m_stack = nullptr;
    QLabel *m_title = nullptr;
    ProfileAction m_loadProfile;
    ProfileAction m_saveProfile;
    std::function<void(const QString &caption)> m_help;
    class QPushButton *m_helpButton = nullptr;
};
