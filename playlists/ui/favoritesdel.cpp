/*
 * Shows a list of paths with check boxes and returns one flag per path in the same order. The
 * flags are read from the list after the modal loop ends and depend on the dialog's result, so
 * ticks count only after an accept.
 */
#include "playlists/ui/favoritesdel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TFavoritesDel::TFavoritesDel(const QStringList &favorites, QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FavoritesDel"));
    setWindowTitle(QStringLiteral("Favoriten löschen"));
    resize(600, 400);
    setSizeGripEnabled(true);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("FavoritesCheckList"));
    for (const QString &path : favorites) {
        auto *item = new QListWidgetItem(path, m_list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // Qt draws a check box only once an item has a check state, so the unticked state must be
        // set as well.
        item->setCheckState(Qt::Unchecked);
    }
    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
}

QList<bool> TFavoritesDel::ticked() const {
    QList<bool> flags;
    // A rejected dialog still returns a full list, all false, so callers can index it by
    // favourite.
    const bool ok = result() == QDialog::Accepted;
    for (int i = 0; i < m_list->count(); ++i)
        flags << (ok && m_list->item(i)->checkState() == Qt::Checked);
    return flags;
}

void TFavoritesDel::keyPressEvent(QKeyEvent *event) {
    // Escape is the "&OK" button's key here, not a cancel.
    if (event->key() == Qt::Key_Escape) {
        m_ok->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

QList<bool> TFavoritesDel::ask(const QStringList &favorites, QWidget *parent) {
    TFavoritesDel window(favorites, parent);
    // Subtracting half the window's own size from the parent's centre gives the top left corner.
    if (parent)
        window.move(parent->geometry().center() - window.rect().center());
    window.exec();
    return window.ticked();
}
