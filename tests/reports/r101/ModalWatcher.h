#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace r101test {

// Runs `action` once, from the event loop, on the first modal window that
// satisfies `accept` (any modal window when none is given): it lets a test
// close the message boxes and modal windows its code opens.
inline void quandoModal(
    std::function<void(QWidget*)> action, std::function<bool(QWidget*)> accept = [](QWidget*) { return true; })
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action, accept] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !accept(modal))
            return;
        timer->stop();
        timer->deleteLater();
        action(modal);
    });
    timer->start();
}

} // namespace r101test
