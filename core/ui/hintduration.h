#pragma once

#include <QObject>

// Hints (tool tips) stay visible for 20 seconds everywhere in the program, instead of the
// toolkit's shorter time that depends on the text's length. Watches the whole application
// while it lives.
class THintDuration : public QObject {
    Q_OBJECT
public:
    static constexpr int durationMs = 20000;

    explicit THintDuration(QObject *parent = nullptr);
    ~THintDuration() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
