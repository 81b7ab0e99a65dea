#pragma once

#include "core/toolstable.h"

#include <QDialog>
#include <functional>

class QPushButton;
class QTableWidget;

// The editor "Tools": nine rows of "Programmname", "Programmordner" and "Programmstart".
// The program is typed or chosen with a file dialog (the button in the cell, or F4), the
// start mode comes from a drop-down. Only "Übernehmen" changes the table.
class TToolsForm : public QDialog {
    Q_OBJECT
public:
    enum Column { NameColumn, PathColumn, ModeColumn };
    // Asks for a program file, starting at `current`; empty when cancelled.
    using ChooseProgram = std::function<QString(QWidget *parent, const QString &current)>;

    // `help` opens the editor's help page; without it the help button is disabled.
    TToolsForm(TToolTable &tools, std::function<void()> help, QWidget *parent = nullptr);

    // The file dialog "Tool suchen..." by default.
    void setChooseProgram(ChooseProgram choose) { m_chooseProgram = std::move(choose); }

    QTableWidget *grid() const { return m_grid; }
    QPushButton *deleteButton() const { return m_delete; }
    QPushButton *applyButton() const { return m_apply; }
    QPushButton *helpButton() const { return m_help; }

    // Lets the user choose the program of `row` (0..8).
    void chooseProgram(int row);
    // A chosen program names its row and starts it "Normal".
    void programChosen(int row, const QString &path);
    // Empties every cell of the current row.
    void deleteCurrentRow();

    // "Übernehmen": the rows with a program become the table.
    void accept() override;

private:
    // Writes an open cell editor into its cell.
    void commitEditing();
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString &text);

    TToolTable &m_tools;
    ChooseProgram m_chooseProgram;
    QTableWidget *m_grid = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_apply = nullptr;
    QPushButton *m_help = nullptr;
};
