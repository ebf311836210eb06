// SPDX-License-Identifier: GPL-3.0-or-later
#include "CSpinBox.h"

#include <QGuiApplication>
#include <QMouseEvent>

TSpinBox::TSpinBox(QLineEdit* display, QObject* parent) : QObject(parent), display(display) {
    timerBtnPressed.setInterval(1000);
    timerSpinValue.setInterval(100);
    connect(&timerBtnPressed, &QTimer::timeout, this, &TSpinBox::timerBtnPressedTimer);
    connect(&timerSpinValue, &QTimer::timeout, this, &TSpinBox::timerSpinValueTimer);
}

void TSpinBox::setup(int64_t minimum, int64_t maximum, const TIntVector* valueList, uint8_t stepSize,
                     int64_t startPos) {
    step = stepSize;
    curPos = startPos;
    values = valueList;
    if (values != nullptr) {
        minPos = 0;
        maxPos = int64_t(values->count()) - 1;
    } else {
        minPos = minimum;
        maxPos = maximum;
    }
    showValue();
}

int64_t TSpinBox::currentValue() const {
    if (values == nullptr)
        return curPos;
    // A position outside the list reads as 0, as every list read beyond its end does.
    if (curPos < 0 || curPos > int64_t(UINT32_MAX))
        return 0;
    return values->getAt(uint32_t(curPos));
}

// An empty list leaves the maximum below the minimum: there is nothing to step through then.
bool TSpinBox::canStep() const {
    return maxPos > minPos;
}

void TSpinBox::buttonPressed(bool down) {
    if (heldByPointer)
        return;
    heldByPointer = QGuiApplication::mouseButtons() != Qt::NoButton;
    // The button reports no release when the pointer is let go outside it; the application does.
    if (heldByPointer)
        QCoreApplication::instance()->installEventFilter(this);
    spinDown = down;
    timerBtnPressed.start();
    oneStep();
}

void TSpinBox::buttonReleased() {
    if (heldByPointer && QGuiApplication::mouseButtons() != Qt::NoButton)
        return;
    endHold();
}

bool TSpinBox::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton)
        endHold();
    return QObject::eventFilter(watched, event);
}

void TSpinBox::endHold() {
    if (heldByPointer)
        QCoreApplication::instance()->removeEventFilter(this);
    heldByPointer = false;
    timerBtnPressed.stop();
    timerSpinValue.stop();
}

void TSpinBox::timerBtnPressedTimer() {
    timerBtnPressed.stop();
    timerSpinValue.start();
}

void TSpinBox::timerSpinValueTimer() {
    oneStep();
}

void TSpinBox::oneStep() {
    if (!canStep())
        return;
    curPos = spinDown ? curPos - step : curPos + step;
    // Wrapping modulo the range: for a step of 1 this leads from the highest position to the
    // lowest and back, and a larger step lands where the same count of single steps would.
    const int64_t range = maxPos - minPos + 1;
    if (curPos > maxPos || curPos < minPos)
        curPos = minPos + ((curPos - minPos) % range + range) % range;
    showValue();
}

void TSpinBox::showValue() {
    if (display)
        display->setText(QString::number(currentValue()));
}
