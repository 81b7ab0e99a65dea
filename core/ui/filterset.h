#pragma once

#include "core/markfilter.h"

#include <QDialog>
#include <QStringList>
#include <array>

class QCheckBox;
class QComboBox;
class QPushButton;
class Prompter;

// What the marking dialog remembers for the run: the last request and the search texts
// used before.
struct TFilterSetMemory {
    TFilterRequest request;
    QStringList history;
};

// "Markierung setzen": marks the rows of a row source whose ticked columns match the
// search text. The search field and the button are enabled only while a column is ticked.
// After marking the window closes; when nothing was marked it stays open for a new try.
class TFilterSet : public QDialog {
    Q_OBJECT
public:
    TFilterSet(TFilterRowSource &rows, TFilterSetMemory &memory, Prompter &prompter,
               QWidget *parent = nullptr);

    QCheckBox *columnBox(int column) const { return m_columns[std::size_t(column)]; }
    QComboBox *searchField() const { return m_search; }
    QPushButton *markButton() const { return m_mark; }
    QCheckBox *caseBox() const { return m_case; }
    QCheckBox *wholeWordsBox() const { return m_words; }
    QCheckBox *invertBox() const { return m_invert; }
    QCheckBox *keepBox() const { return m_keep; }
    int markedCount() const { return m_marked; }

private:
    TFilterRequest request() const;
    void updateEnabled();
    void markClick();

    TFilterRowSource &m_rows;
    TFilterSetMemory &m_memory;
    Prompter &m_prompter;
    std::array<QCheckBox *, TFilterRequest::ColumnCount> m_columns{};
    QComboBox *m_search = nullptr;
    QCheckBox *m_case = nullptr;
    QCheckBox *m_words = nullptr;
    QCheckBox *m_invert = nullptr;
    QCheckBox *m_keep = nullptr;
    QPushButton *m_mark = nullptr;
    int m_marked = 0;
};
