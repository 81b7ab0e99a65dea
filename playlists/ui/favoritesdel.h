#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

class QListWidget;
class QPushButton;

// "Favoriten löschen": a check list of the favourites in their order above an "&OK" button.
// Only "&OK" (or Escape, which presses it) counts; closing the window any other way ticks
// nothing.
class TFavoritesDel : public QDialog {
    Q_OBJECT
public:
    TFavoritesDel(const QStringList &favorites, QWidget *parent = nullptr);

    // One flag per favourite: ticked when the window was left with "&OK".
    QList<bool> ticked() const;
    QListWidget *list() const { return m_list; }
    QPushButton *okButton() const { return m_ok; }

    // Shows the window centred on `parent`, modal; the ticked flags (all clear unless
    // "&OK" was pressed).
    static QList<bool> ask(const QStringList &favorites, QWidget *parent);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QListWidget *m_list = nullptr;
    QPushButton *m_ok = nullptr;
};
