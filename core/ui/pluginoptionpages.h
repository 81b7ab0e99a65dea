#pragma once

#include "outside/desktopentry.h"
#include "outside/fileassociations.h"
#include "outside/filemanagerintegration.h"
#include "outside/plugininstaller.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class Prompter;
class QComboBox;
class QLabel;
class QPushButton;
class QWidget;
class StatusLine;
class TOption;
class QTreeWidgetItem;
class UserValueStore;

// The options pages "Plug-Ins" (the console tools: where they are, their version, installing
// one from a chosen program file) and "Verknüpfungen" (the default program per file kind,
// the desktop shortcut and the application-menu entry).
class TPluginOptionPages : public QObject {
    Q_OBJECT
public:
    // Open dialog for a program file; returns the chosen path or an empty text.
    using FileChooser = std::function<QString(const QString &title, const QString &startFolder)>;

    struct Context {
        QString pluginFolder;
        QString programPath; // the running program, for its desktop entries
        QString iconSource;  // the program's SVG icon (a resource path)
        DesktopFolders desktopFolders;
        // The tree entry the two pages go below (top level when null).
        QTreeWidgetItem *parentItem = nullptr;
    };

    TPluginOptionPages(TOption &window, const Context &context, UserValueStore &store,
                       MimeDefaults &defaults, Prompter &prompter, StatusLine *status);
    ~TPluginOptionPages() override;

    void setFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }
    // Checks the tools again and shows what was found.
    void refreshPlugins();
    // Asks the desktop for the current program of every kind.
    void refreshAssociations();

    TPluginState state(PluginTool tool) const;

Q_SIGNALS:
    // A tool was installed into the plug-in folder: the actions follow.
    void pluginInstalled(PluginTool tool);

private:
    struct ToolRow {
        PluginTool tool = PluginTool::Lame;
        QLabel *status = nullptr;
        QLabel *location = nullptr;
        TPluginState state;
    };

    QWidget *createPluginPage();
    QWidget *createAssociationPage();
    void installFrom(PluginTool tool);
    void associationChosen(int kindIndex, int entry);
    void showChoice(int kindIndex, const AssociationChoice &choice);
    void createDesktopShortcut();
    void createMenuEntry();
    void installFileManagerCommands();
    void removeFileManagerCommands();
    FileManagerIntegration fileManagerIntegration() const;

    Context m_context;
    PluginInstaller m_installer;
    FileAssociations m_associations;
    Prompter &m_prompter;
    StatusLine *m_status;
    FileChooser m_chooser;
    QString m_lastFolder;
    std::vector<ToolRow> m_rows;
    QLabel *m_lameHint = nullptr;
    std::vector<QComboBox *> m_combos; // in the order of associationKinds()
    std::vector<QString> m_otherIds;
};
