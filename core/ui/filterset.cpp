#include "core/ui/filterset.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFilterSet::TFilterSet(TFilterRowSource &rows, TFilterSetMemory &memory, Prompter &prompter,
                       QWidget *parent)
    : QDialog(parent), m_rows(rows), m_memory(memory), m_prompter(prompter) {
    setObjectName(QStringLiteral("TFilterSet"));
    setWindowTitle(QStringLiteral("Markierung setzen"));
    const TFilterRequest &last = memory.request;
    auto *layout = new QVBoxLayout(this);

    auto *columnsGroup = new QGroupBox(QStringLiteral("Suchen in"), this);
    auto *grid = new QGridLayout(columnsGroup);
    for (int c = 0; c < TFilterRequest::ColumnCount; ++c) {
        auto *box = new QCheckBox(FilterColumnCaptions[std::size_t(c)], columnsGroup);
        box->setObjectName(QStringLiteral("chk_Column%1").arg(c));
        box->setChecked(last.columns[std::size_t(c)]);
        connect(box, &QCheckBox::toggled, this, &TFilterSet::updateEnabled);
        grid->addWidget(box, c / 4, c % 4);
        m_columns[std::size_t(c)] = box;
    }
    layout->addWidget(columnsGroup);

    m_search = new QComboBox(this);
    m_search->setObjectName(QStringLiteral("cbx_Search"));
    m_search->setEditable(true);
    m_search->setInsertPolicy(QComboBox::NoInsert);
    m_search->addItems(memory.history);
    m_search->setEditText(last.search);
    layout->addWidget(m_search);

    auto addSwitch = [&](const QString &name, const QString &caption, bool on) {
        auto *box = new QCheckBox(caption, this);
        box->setObjectName(name);
        box->setChecked(on);
        layout->addWidget(box);
        return box;
    };
    m_case = addSwitch(QStringLiteral("chk_Case"), QStringLiteral("Groß-/Kleinschreibung beachten"),
                       last.caseSensitive);
    m_words = addSwitch(QStringLiteral("chk_WholeWords"), QStringLiteral("Nur ganze Wörter"),
                        last.wholeWords);
    m_invert = addSwitch(QStringLiteral("chk_Not"),
                         QStringLiteral("Finde Dateien die den Text NICHT enthalten"), last.invert);
    m_keep = addSwitch(QStringLiteral("chk_KeepMarks"),
                       QStringLiteral("Alte Markierungen beibehalten"), last.keepOldMarks);

    auto *buttons = new QHBoxLayout;
    m_mark = new QPushButton(QStringLiteral("Markierung setzen"), this);
    m_mark->setObjectName(QStringLiteral("btn_Mark"));
    m_mark->setDefault(true);
    auto *close = new QPushButton(QStringLiteral("Abbrechen"), this);
    close->setObjectName(QStringLiteral("btn_Cancel"));
    connect(m_mark, &QPushButton::clicked, this, &TFilterSet::markClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch();
    buttons->addWidget(m_mark);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    updateEnabled();
}

TFilterRequest TFilterSet::request() const {
    TFilterRequest r;
    for (int c = 0; c < TFilterRequest::ColumnCount; ++c)
        r.columns[std::size_t(c)] = m_columns[std::size_t(c)]->isChecked();
    r.search = m_search->currentText();
    r.caseSensitive = m_case->isChecked();
    r.wholeWords = m_words->isChecked();
    r.invert = m_invert->isChecked();
    r.keepOldMarks = m_keep->isChecked();
    return r;
}

void TFilterSet::updateEnabled() {
    bool any = false;
    for (QCheckBox *box : m_columns)
        any = any || box->isChecked();
    m_search->setEnabled(any);
    m_mark->setEnabled(any);
}

void TFilterSet::markClick() {
    const TFilterRequest r = request();
    m_memory.request = r;
    m_marked = RunFilterSet(m_rows, r, m_memory.history, m_prompter);
    if (m_search->findText(r.search) < 0 && !r.search.isEmpty())
        m_search->insertItem(0, r.search);
    m_search->setEditText(r.search);
    if (m_marked > 0)
        accept();
}
