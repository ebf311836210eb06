// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Steps a value up or down while one of two arrow buttons is held, showing each value as decimal
// text in a display field. A press steps once at once; a button still held after a second keeps
// stepping every 100 ms until it is released. At either end the value wraps around.
//
// A button held with the pointer stays held until the pointer's button is let go, wherever the
// pointer has moved meanwhile: leaving the arrow button and coming back neither stops nor steps.

#include "Vector.h"

#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <cstdint>

class TSpinBox : public QObject {
    Q_OBJECT
public:
    explicit TSpinBox(QLineEdit* display, QObject* parent = nullptr);

    // With values, the positions run over the list's entries (minimum and maximum are then
    // ignored); without, the position itself is the value. The display shows the start value.
    void setup(int64_t minimum, int64_t maximum, const TIntVector* values, uint8_t step, int64_t startPos);
    int64_t currentValue() const;
    bool canStep() const;
    // Wired to the arrow buttons' pressed and released signals. A button reports itself released
    // when the held pointer leaves it and pressed again when it comes back; both are passed over
    // while the pointer's button is still down.
    void buttonPressed(bool down);
    void buttonReleased();

    // Waits before the auto-repeat begins.
    QTimer timerBtnPressed;
    // Repeats the step while the button is held.
    QTimer timerSpinValue;

public slots:
    void timerBtnPressedTimer();
    void timerSpinValueTimer();

protected:
    // Ends a pointer's hold when its button is let go, even outside the arrow button.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void endHold();
    void oneStep();
    void showValue();

    int64_t minPos = 0;
    int64_t maxPos = 0;
    int64_t curPos = 0;
    uint8_t step = 1;
    bool spinDown = false;
    bool heldByPointer = false; // a pointer button holds the arrow button down
    const TIntVector* values = nullptr;
    QPointer<QLineEdit> display;
};
