#include "core/ui/ordnermain.h"

#include "core/ordnerverwaltung.h"
#include "outside/uservaluestore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStorageInfo>
#include <QTreeView>
#include <QVBoxLayout>

TOrdnerMain::TOrdnerMain(const Request &request, Prompter &prompter, UserValueStore *store,
                         QWidget *parent)
    : QDialog(parent), m_mode{request.mode}, m_prompter(prompter), m_store(store) {
    setObjectName(QStringLiteral("TOrdnerMain"));
    setWindowTitle(OrdnerDialogTitle(request.title));
    if (m_store)
        m_favorites.load(*m_store);
    auto *layout = new QVBoxLayout(this);

    // The drive list: the mounted file systems, root first.
    m_drives = new QComboBox(this);
    m_drives->setObjectName(QStringLiteral("cbx_Drives"));
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady())
            m_drives->addItem(withTrailingSlash(volume.rootPath()));
    connect(m_drives, &QComboBox::activated, this,
            [this](int index) { pickFolder(m_drives->itemText(index)); });
    layout->addWidget(m_drives);

    m_model = new QFileSystemModel(this);
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_model->setReadOnly(true);
    m_model->setRootPath(QStringLiteral("/"));
    m_tree = new QTreeView(this);
    m_tree->setObjectName(QStringLiteral("tv_Ordner"));
    m_tree->setModel(m_model);
    for (int c = 1; c < m_model->columnCount(); ++c)
        m_tree->hideColumn(c);
    m_tree->header()->hide();
    m_tree->setMinimumSize(360, 300);
    // Clicks and keys both move the current folder; the field follows unless the field
    // itself moved the tree.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &index) {
                if (!m_treeFollowsField && index.isValid())
                    pickFolder(m_model->filePath(index));
            });
    connect(m_tree, &QTreeView::clicked, this,
            [this](const QModelIndex &index) { pickFolder(m_model->filePath(index)); });
    // The model lists folders as they arrive; the rows that arrive above the current
    // folder push it out of view, so each arrival along its path scrolls back to it.
    connect(m_model, &QFileSystemModel::directoryLoaded, this, [this](const QString &loaded) {
        const QString current = m_model->filePath(m_tree->currentIndex());
        if (!current.isEmpty() && withTrailingSlash(current).startsWith(withTrailingSlash(loaded)))
            m_tree->scrollTo(m_tree->currentIndex(), QAbstractItemView::PositionAtCenter);
    });
    // The model sorts a listing a moment after it arrived, which moves the rows again; until
    // the user scrolls the tree himself, the current folder stays in view.
    connect(m_model, &QAbstractItemModel::layoutChanged, this, [this] {
        if (!m_userScrolled && m_tree->currentIndex().isValid())
            m_tree->scrollTo(m_tree->currentIndex(), QAbstractItemView::EnsureVisible);
    });
    connect(m_tree->verticalScrollBar(), &QScrollBar::actionTriggered, this,
            [this] { m_userScrolled = true; });
    layout->addWidget(m_tree, 1);

    auto *pathRow = new QHBoxLayout;
    m_path = new QLineEdit(this);
    m_path->setObjectName(QStringLiteral("ed_Path"));
    m_path->setReadOnly(m_mode.readOnly());
    connect(m_path, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QScopedValueRollback<bool> typing(m_treeFollowsField, true);
        followTyping(text);
    });
    pathRow->addWidget(m_path, 1);
    m_semicolon = new QPushButton(QStringLiteral(";"), this);
    m_semicolon->setObjectName(QStringLiteral("btn_Semicolon"));
    m_semicolon->setVisible(m_mode.multipleFolders());
    connect(m_semicolon, &QPushButton::clicked, this, [this] {
        if (!m_path->text().endsWith(QLatin1Char(';')))
            m_path->setText(m_path->text() + QLatin1Char(';'));
    });
    pathRow->addWidget(m_semicolon);
    layout->addLayout(pathRow);

    m_subFolders = new QCheckBox(QStringLiteral("Mit Unterverzeichnissen"), this);
    m_subFolders->setObjectName(QStringLiteral("chk_SubOrdner"));
    m_subFolders->setChecked(request.subFolders);
    m_subFolders->setVisible(m_mode.showsSubFolders());
    layout->addWidget(m_subFolders);

    auto *favRow = new QHBoxLayout;
    m_favoritesBox = new QComboBox(this);
    m_favoritesBox->setObjectName(QStringLiteral("cbx_Favoriten"));
    connect(m_favoritesBox, &QComboBox::activated, this,
            [this](int index) { chooseFavorite(m_favoritesBox->itemText(index)); });
    auto *addFav = new QPushButton(QStringLiteral("Favoriten hinzufügen"), this);
    addFav->setObjectName(QStringLiteral("btn_FavAdd"));
    connect(addFav, &QPushButton::clicked, this, &TOrdnerMain::addFavorite);
    auto *delFav = new QPushButton(QStringLiteral("Favoriten löschen"), this);
    delFav->setObjectName(QStringLiteral("btn_FavDelete"));
    connect(delFav, &QPushButton::clicked, this, &TOrdnerMain::removeFavoritesDialog);
    favRow->addWidget(m_favoritesBox, 1);
    favRow->addWidget(addFav);
    favRow->addWidget(delFav);
    layout->addLayout(favRow);

    auto *buttons = new QHBoxLayout;
    m_newFolder = new QPushButton(QStringLiteral("Neuen Ordner erzeugen"), this);
    m_newFolder->setObjectName(QStringLiteral("btn_NewFolder"));
    m_newFolder->setVisible(m_mode.showsNewFolder());
    connect(m_newFolder, &QPushButton::clicked, this, [this] {
        bool ok = false;
        const QString name =
            QInputDialog::getText(this, QStringLiteral("Subordner erzeugen"),
                                  QStringLiteral("Ordnername"), QLineEdit::Normal, QString(), &ok);
        if (ok && !name.isEmpty())
            createFolder(name);
    });
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btn_OK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] {
        if (okClick())
            accept();
    });
    auto *cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("btn_Cancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(m_newFolder);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    refreshFavorites();
    const QString start = OrdnerStartFolder(request.startText, request.documentsFolder);
    // A start text of several folders is kept whole where the mode takes several.
    if (m_mode.multipleFolders() && request.startText.contains(QLatin1Char(';'))) {
        m_path->setText(request.startText);
        const QScopedValueRollback<bool> keepText(m_treeFollowsField, true);
        followTyping(request.startText);
    } else if (!start.isEmpty()) {
        pickFolder(start);
    }
}

bool TOrdnerMain::subFolders() const {
    return m_subFolders->isChecked();
}

QString TOrdnerMain::currentFolder() const {
    const QStringList parts = m_path->text().split(QLatin1Char(';'));
    const QString last = OrdnerExpand(parts.last());
    if (QDir::isAbsolutePath(last) && QFileInfo(last).isDir())
        return last;
    const QModelIndex index = m_tree->currentIndex();
    return index.isValid() ? m_model->filePath(index) : QString();
}

void TOrdnerMain::pickFolder(const QString &folder) {
    m_path->setText(OrdnerFieldWithPick(m_path->text(), folder, m_mode));
    const QScopedValueRollback<bool> keepText(m_treeFollowsField, true);
    followTyping(folder);
}

void TOrdnerMain::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Scrolling before the tree had its size left it at the top.
    if (m_tree->currentIndex().isValid())
        m_tree->scrollTo(m_tree->currentIndex(), QAbstractItemView::PositionAtCenter);
}

void TOrdnerMain::followTyping(const QString &text) {
    const QString last = OrdnerExpand(text.split(QLatin1Char(';')).last());
    if (!QDir::isAbsolutePath(last) || !QFileInfo(last).isDir())
        return;
    const QModelIndex index = m_model->index(QDir::cleanPath(last));
    if (!index.isValid())
        return;
    m_tree->setCurrentIndex(index);
    m_tree->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void TOrdnerMain::chooseFavorite(const QString &favorite) {
    if (!OrdnerFavoriteUsable(favorite, m_mode, m_prompter))
        return;
    m_path->setText(favorite);
    followTyping(favorite);
}

void TOrdnerMain::addFavorite() {
    if (m_favorites.add(m_path->text()))
        saveFavorites();
}

void TOrdnerMain::removeFavorites(const QList<int> &rows) {
    m_favorites.removeAt(rows);
    saveFavorites();
}

void TOrdnerMain::saveFavorites() {
    if (m_store)
        m_favorites.save(*m_store);
    refreshFavorites();
}

void TOrdnerMain::refreshFavorites() {
    m_favoritesBox->clear();
    m_favoritesBox->addItems(m_favorites.entries());
    m_favoritesBox->setCurrentIndex(-1);
}

void TOrdnerMain::removeFavoritesDialog() {
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Favoriten löschen"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *list = new QListWidget(&dialog);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->addItems(m_favorites.entries());
    layout->addWidget(list);
    auto *box = new QDialogButtonBox(&dialog);
    box->addButton(QStringLiteral("Löschen"), QDialogButtonBox::AcceptRole);
    box->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(box);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QList<int> rows;
    for (const QModelIndex &index : list->selectionModel()->selectedRows())
        rows << index.row();
    removeFavorites(rows);
}

bool TOrdnerMain::okClick() {
    return OrdnerAccept(m_path->text(), m_prompter, m_result);
}

void TOrdnerMain::createFolder(const QString &name) {
    const QString parent = currentFolder();
    const QString created = OrdnerCreateSub(parent, name, m_prompter);
    if (!created.isEmpty())
        pickFolder(created);
}

std::function<QString(const QString &, const QString &, int)>
MakeOrdnerMainDialog(QWidget *parent, Prompter &prompter, const TOrdnerVerwaltung &folders,
                     bool *subFolderSwitch, UserValueStore *store) {
    return [parent, &prompter, &folders, subFolderSwitch, store](const QString &start,
                                                                 const QString &prompt, int mode) {
        TOrdnerMain::Request request;
        request.title = prompt;
        request.startText = start;
        request.mode = mode;
        request.documentsFolder = folders.documentsFolder;
        request.subFolders = subFolderSwitch ? *subFolderSwitch : true;
        TOrdnerMain dialog(request, prompter, store, parent);
        if (dialog.exec() != QDialog::Accepted)
            return QString();
        if (subFolderSwitch && TOrdnerMode{mode}.showsSubFolders())
            *subFolderSwitch = dialog.subFolders();
        return dialog.result();
    };
}
