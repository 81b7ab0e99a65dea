#include "core/ui/optiondialog.h"

#include "core/ui/helpbutton.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

constexpr int PageRole = Qt::UserRole;

QWidget *pageOf(const QTreeWidgetItem *item) {
    return item ? item->data(0, PageRole).value<QWidget *>() : nullptr;
}

} // namespace

TOption::TOption(const TSettingsRecord &settings, QWidget *parent)
    : QDialog(parent), m_settings(settings) {
    setObjectName(QStringLiteral("TOption"));
    setWindowTitle(QStringLiteral("Optionen"));
    createFrame();
}

TOption::~TOption() = default;

void TOption::createFrame() {
    auto *layout = new QVBoxLayout(this);
    auto *menuBar = new QMenuBar(this);
    QMenu *profile = menuBar->addMenu(QStringLiteral("&Profil"));
    QAction *load = profile->addAction(QStringLiteral("Profil laden"));
    load->setObjectName(QStringLiteral("Profilladen"));
    load->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    QAction *save = profile->addAction(QStringLiteral("Profil speichern"));
    save->setObjectName(QStringLiteral("Profilspeichern"));
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    // The menu bar of a dialog does not see shortcuts unless the dialog owns the actions.
    addAction(load);
    addAction(save);
    connect(load, &QAction::triggered, this, [this] { runProfileAction(m_loadProfile); });
    connect(save, &QAction::triggered, this, [this] { runProfileAction(m_saveProfile); });
    layout->setMenuBar(menuBar);

    auto *body = new QHBoxLayout;
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("OptionTreeView"));
    m_tree->setHeaderHidden(true);
    m_tree->setMinimumWidth(160);
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *item) { pageChosen(item); });
    body->addWidget(m_tree);

    auto *right = new QVBoxLayout;
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("pnl_Title"));
    m_title->setFrameShape(QFrame::StyledPanel);
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    m_title->setFont(titleFont);
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("OptionPages"));
    right->addWidget(m_title);
    right->addWidget(m_stack, 1);
    body->addLayout(right, 1);
    layout->addLayout(body, 1);

    auto *buttons = new QHBoxLayout;
    m_helpButton = AddLateHelpButton(this, buttons, [this] {
        if (m_help)
            m_help(currentCaption());
    });
    buttons->addStretch(1);
    auto *close = new QPushButton(QStringLiteral("Schließen"), this);
    close->setObjectName(QStringLiteral("btn_Close"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    layout->addLayout(buttons);
}

namespace {
// Asks for the room its page wants, so the window opens as large as its largest page (as far
// as the screen allows), while the page may still shrink and scroll.
class OptionPageScroll final : public QScrollArea {
public:
    QSize sizeHint() const override {
        if (!widget())
            return QScrollArea::sizeHint();
        return widget()->sizeHint() + QSize(verticalScrollBar()->sizeHint().width(), 0);
    }
};
} // namespace

QTreeWidgetItem *TOption::addPage(const QString &caption, QWidget *page,
                                  QTreeWidgetItem *parentItem, int position) {
    auto *item = new QTreeWidgetItem(QStringList{caption});
    item->setData(0, PageRole, QVariant::fromValue(page));
    const int siblings = parentItem ? parentItem->childCount() : m_tree->topLevelItemCount();
    const int at = position < 0 || position > siblings ? siblings : position;
    if (parentItem)
        parentItem->insertChild(at, item);
    else
        m_tree->insertTopLevelItem(at, item);
    // A page taller than the screen (large fonts, a high scale) scrolls; the window keeps
    // its buttons on the screen.
    auto *scroll = new OptionPageScroll;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(page);
    m_stack->addWidget(scroll);
    return item;
}

QTreeWidgetItem *TOption::itemAt(int entry) const {
    if (entry < 0)
        return nullptr;
    int n = 0;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it, ++n)
        if (n == entry)
            return *it;
    return nullptr;
}

int TOption::entryCount() const {
    int n = 0;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        ++n;
    return n;
}

int TOption::entryOf(const QString &caption) const {
    int n = 0;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it, ++n)
        if ((*it)->text(0) == caption)
            return n;
    return -1;
}

QTreeWidgetItem *TOption::itemOf(const QString &caption) const {
    const int entry = entryOf(caption);
    return entry < 0 ? nullptr : itemAt(entry);
}

void TOption::orderTopLevel(const QStringList &order) {
    int at = 0;
    for (const QString &caption : order)
        for (int i = at; i < m_tree->topLevelItemCount(); ++i)
            if (m_tree->topLevelItem(i)->text(0) == caption) {
                m_tree->insertTopLevelItem(at++, m_tree->takeTopLevelItem(i));
                break;
            }
}

bool TOption::showEntry(int entry) {
    QTreeWidgetItem *item = itemAt(entry);
    if (!item)
        return false;
    m_tree->setCurrentItem(item);
    pageChosen(item);
    return true;
}

int TOption::execAt(int entry) {
    showEntry(entry);
    return exec();
}

QString TOption::currentCaption() const {
    return m_title->text();
}

QWidget *TOption::currentPage() const {
    const auto *scroll = qobject_cast<QScrollArea *>(m_stack->currentWidget());
    return scroll ? scroll->widget() : nullptr;
}

void TOption::pageChosen(QTreeWidgetItem *item) {
    QWidget *page = pageOf(item);
    if (!page)
        return;
    for (int i = 0; i < m_stack->count(); ++i) {
        auto *scroll = qobject_cast<QScrollArea *>(m_stack->widget(i));
        if (scroll && scroll->widget() == page)
            m_stack->setCurrentIndex(i);
    }
    m_title->setText(item->text(0));
}

void TOption::refreshPages() {
    Q_EMIT pagesRefresh();
}

void TOption::setProfileActions(ProfileAction load, ProfileAction save) {
    m_loadProfile = std::move(load);
    m_saveProfile = std::move(save);
}

void TOption::setHelp(std::function<void(const QString &caption)> help) {
    m_help = std::move(help);
    m_helpButton->setEnabled(bool(m_help));
}

void TOption::runProfileAction(const ProfileAction &action) {
    if (!action)
        return;
    const QString path = action();
    if (path.isEmpty())
        return;
    Q_EMIT profileChosen(path);
    refreshPages();
}

void TOption::showEvent(QShowEvent *event) {
    if (m_settings.options.nodeAutoExpand)
        m_tree->expandAll();
    refreshPages();
    if (!m_sized && screen()) {
        // The first time: as large as the pages want, never beyond the screen.
        m_sized = true;
        resize(sizeHint().boundedTo(screen()->availableGeometry().size() * 9 / 10));
    }
    QDialog::showEvent(event);
}
