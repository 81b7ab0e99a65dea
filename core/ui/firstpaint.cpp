#include "core/ui/firstpaint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// Watches the window's native window for its first expose; the widgets paint while that
// event is handled, so `then` is queued behind it.
class FirstPaintWatcher final : public QObject {
public:
    FirstPaintWatcher(QWidget *window, int latestMs, std::function<void()> then)
        : QObject(window), m_then(std::move(then)) {
        QTimer::singleShot(latestMs, this, [this] { fire(); });
        QWindow *native = window->windowHandle();
        if (native && native->isExposed())
            QTimer::singleShot(0, this, [this] { fire(); });
        else if (native)
            native->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] { fire(); });
        }
        return false;
    }

private:
    void fire() {
        if (!m_then)
            return;
        const std::function<void()> then = std::move(m_then);
        m_then = nullptr;
        deleteLater();
        then();
    }

    std::function<void()> m_then;
};

} // namespace

void runAfterFirstPaint(QWidget *window, int latestMs, std::function<void()> then) {
    new FirstPaintWatcher(window, latestMs, std::move(then));
}
