/*
 * Creates input controls and ties each to one field of a record through a pointer to member. Every
 * factory method makes the control, connects its change signal to set() and adds a function to
 * m_shows that copies the field back. An edit thus runs control, set(), field, afterEdit, while
 * show() runs the other way. The lambdas hold `this` and the control's address, so the binder must
 * stay where it is and show() must not run after a control was deleted.
 */
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QList>
#include <QSlider>
#include <QSpinBox>
#include <QStringList>

#include <functional>

// Controls bound to plain fields of a settings record: an edit writes the field and then
// runs `afterEdit`; show() puts every field back into its control. While `busy` is true
// (the owner is showing the record) control signals are no edits.
template <typename Record> class TFieldBinder {
public:
    // `busy` is kept as a reference and read at each edit, so the owner's flag must live as long
    // as the binder. `afterEdit` must not be empty, as set() calls it unchecked.
    TFieldBinder(Record &record, const bool &busy, std::function<void()> afterEdit)
        : m_record(record), m_busy(busy), m_afterEdit(std::move(afterEdit)) {}

    QCheckBox *check(QWidget *parent, const char *name, const QString &caption,
                     bool Record::*field) {
        auto *box = named(new QCheckBox(caption, parent), name);
        QObject::connect(box, &QCheckBox::toggled, box, [this, field](bool on) { set(field, on); });
        m_shows.append([this, box, field] { box->setChecked(m_record.*field); });
        return box;
    }

    QComboBox *choice(QWidget *parent, const char *name, const QStringList &texts,
                      int Record::*field) {
        auto *box = named(new QComboBox(parent), name);
        box->addItems(texts);
        QObject::connect(box, &QComboBox::currentIndexChanged, box, [this, field](int index) {
            // The index is -1 when the box has no selection, as after a clear(); that must not
            // reach the field.
            if (index >= 0)
                set(field, index);
        });
        m_shows.append([this, box, field] { box->setCurrentIndex(m_record.*field); });
        return box;
    }

    QSpinBox *number(QWidget *parent, const char *name, int minimum, int maximum, int step,
                     int Record::*field) {
        auto *box = named(new QSpinBox(parent), name);
        box->setRange(minimum, maximum);
        box->setSingleStep(step);
        QObject::connect(box, &QSpinBox::valueChanged, box,
                         [this, field](int value) { set(field, value); });
        // The box limits what it shows. A field of 0 in a box from 1 to 100 shows as 1, and the
        // field stays 0 while the owner is busy.
        m_shows.append([this, box, field] { box->setValue(m_record.*field); });
        return box;
    }

    QSlider *slider(QWidget *parent, const char *name, int minimum, int maximum,
                    int Record::*field) {
        auto *bar = named(new QSlider(Qt::Horizontal, parent), name);
        bar->setRange(minimum, maximum);
        QObject::connect(bar, &QSlider::valueChanged, bar,
                         [this, field](int value) { set(field, value); });
        m_shows.append([this, bar, field] { bar->setValue(m_record.*field); });
        return bar;
    }

    QDoubleSpinBox *decimal(QWidget *parent, const char *name, double minimum, double maximum,
                            double Record::*field) {
        auto *box = named(new QDoubleSpinBox(parent), name);
        box->setRange(minimum, maximum);
        // Values are rounded to one decimal: 1.27 shows as 1.3, but the field keeps 1.27 until an
        // edit.
        box->setDecimals(1);
        QObject::connect(box, &QDoubleSpinBox::valueChanged, box,
                         [this, field](double value) { set(field, value); });
        m_shows.append([this, box, field] { box->setValue(m_record.*field); });
        return box;
    }

    QLineEdit *text(QWidget *parent, const char *name, QString Record::*field) {
        auto *edit = named(new QLineEdit(parent), name);
        QObject::connect(edit, &QLineEdit::textChanged, edit,
                         [this, field](const QString &value) { set(field, value); });
        m_shows.append([this, edit, field] {
            // setText moves the cursor to the end, which would disturb typing if afterEdit calls
            // show() after each letter.
            if (edit->text() != m_record.*field)
                edit->setText(m_record.*field);
        });
        return edit;
    }

    void show() const {
        for (const auto &showOne : m_shows)
            showOne();
    }

private:
    template <typename W> static W *named(W *widget, const char *name) {
        widget->setObjectName(QLatin1String(name));
        return widget;
    }

    // The field is written first, so that afterEdit already works with the new value.
    template <typename T, typename V> void set(T Record::*field, const V &value) {
        if (m_busy)
            return;
        m_record.*field = value;
        m_afterEdit();
    }

    Record &m_record;
    const bool &m_busy;
    std::function<void()> m_afterEdit;
    QList<std::function<void()>> m_shows;
};
