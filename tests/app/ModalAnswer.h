// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Answers the next modal dialog of type D from inside its own exec() loop. A guard closes any
// modal window still open after a while, so a dialog that was not answered fails the test
// instead of hanging it.

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

template <typename D> class ModalAnswer {
public:
    explicit ModalAnswer(std::function<void(D&)> answer, int guardMs = 10000) {
        QTimer::singleShot(0, [this, answer] {
            if (auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget())) {
                seen = true;
                answer(*dialog);
            }
        });
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] {
            if (QWidget* w = QApplication::activeModalWidget())
                w->close();
        });
        guard.start(guardMs);
    }
    bool seen = false;

private:
    QTimer guard;
};
