#include "metadata/ui/usergenresdialog.h"

#include "core/prompter.h"
#include "metadata/genres.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TUserGenresDialog::TUserGenresDialog(const QStringList &genres, QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("UserGenreEdit"));
    setWindowTitle(QStringLiteral("Benutzerdefinierte Genres bearbeiten/löschen"));
    resize(600, 400);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lb_UserGenres"));
    m_list->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::SelectedClicked);
    for (const QString &genre : genres) {
        auto *item = new QListWidgetItem(genre, m_list);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    auto *ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("btn_OK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
}

QStringList TUserGenresDialog::rows() const {
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i)
        out << m_list->item(i)->text();
    return out;
}

bool EditUserGenres(TUserGenres &genres, Prompter &prompter, QWidget *parent) {
    TUserGenresDialog dialog(genres.list(), parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    genres.applyEditedRows(dialog.rows());
    // The genre lists of open windows were filled at start and are not rebuilt.
    prompter.showInfo(
        QStringLiteral("Änderungen werden erst nach einem Neustart von Zelvanore verfügbar!"));
    return true;
}
