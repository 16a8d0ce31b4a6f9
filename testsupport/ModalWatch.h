#pragma once
// Answers a modal dialog from a widget test: the dialog's own event loop
// blocks the test, so the answer is armed before the dialog opens.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace sorami::test {

// Runs fn on the next modal dialog that comes up (other than except); gives
// up after about four seconds.
inline void OnNextModal(std::function<void(QWidget*)> fn, QWidget* except = nullptr)
{
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, fn = std::move(fn), except, tries] {
        QWidget* w = QApplication::activeModalWidget();
        if ((w && w != except) || ++*tries > 200) {
            timer->stop();
            timer->deleteLater();
            if (w && w != except)
                fn(w);
        }
    });
    timer->start(20);
}

} // namespace sorami::test
