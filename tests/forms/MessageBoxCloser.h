#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

// Closes every message box that opens while it lives, keeping the last text.
class MessageBoxCloser {
public:
    MessageBoxCloser()
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                text = box->text();
                icon = box->icon();
                ++shown;
                box->close();
            }
        });
        timer_.start();
    }

    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int shown = 0;

private:
    QTimer timer_;
};
