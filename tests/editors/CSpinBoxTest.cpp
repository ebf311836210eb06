// SPDX-License-Identifier: GPL-3.0-or-later
#include "CSpinBox.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Appends the listed values in order with add, so position i of the result holds the i-th listed
// value. The tests pass the result's address to setup as the values to step through.
TIntVector valuesOf(std::initializer_list<int32_t> list) {
    TIntVector v;
    for (int32_t x : list)
        v.add(x);
    return v;
}

// Each test gets a fresh spin box that writes into its own line edit. display is declared before
// spin, so it is built first and its address is valid when spin is constructed.
class SpinBoxTest : public ::testing::Test {
protected:
    QLineEdit display;
    TSpinBox spin{&display};
};

// The press timer waits 1000 ms before repeating starts, and the repeat timer then steps every 100
// ms. A new spin box runs neither timer.
TEST_F(SpinBoxTest, TimersHaveTheirIntervalsAndStartIdle) {
    EXPECT_EQ(spin.timerBtnPressed.interval(), 1000);
    EXPECT_EQ(spin.timerSpinValue.interval(), 100);
    EXPECT_FALSE(spin.timerBtnPressed.isActive());
    EXPECT_FALSE(spin.timerSpinValue.isActive());
}

// As these cases use it, setup takes the minimum, the maximum, an optional list of values, the
// step and the start; here that is 1 to 100 from 10. A press steps at once and arms only the delay
// timer. Releasing before that timer fires stops it, so the value stays one step on.
TEST_F(SpinBoxTest, PressReleasedBeforeTheDelayStepsExactlyOnce) {
    spin.setup(1, 100, nullptr, 1, 10);
    EXPECT_EQ(display.text(), "10");
    spin.buttonPressed(false);
    EXPECT_EQ(display.text(), "11");
    EXPECT_TRUE(spin.timerBtnPressed.isActive());
    EXPECT_FALSE(spin.timerSpinValue.isActive());
    spin.buttonReleased();
    EXPECT_FALSE(spin.timerBtnPressed.isActive());
    EXPECT_FALSE(spin.timerSpinValue.isActive());
    EXPECT_EQ(spin.currentValue(), 11);
}

// The timer slots are called directly, so no test waits in real time. Down from 10 gives 9 on the
// press, and three repeat ticks after the hand-over take it to 6.
TEST_F(SpinBoxTest, HoldingStartsTheRepeatAfterTheDelayAndReleaseStopsIt) {
    spin.setup(1, 100, nullptr, 1, 10);
    spin.buttonPressed(true);
    EXPECT_EQ(spin.currentValue(), 9);
    spin.timerBtnPressedTimer();
    EXPECT_FALSE(spin.timerBtnPressed.isActive());
    EXPECT_TRUE(spin.timerSpinValue.isActive());
    EXPECT_EQ(spin.currentValue(), 9) << "the hand-over itself does not step";
    for (int i = 0; i < 3; ++i)
        spin.timerSpinValueTimer();
    EXPECT_EQ(display.text(), "6");
    spin.buttonReleased();
    EXPECT_FALSE(spin.timerSpinValue.isActive());
    EXPECT_FALSE(spin.timerBtnPressed.isActive());
}

// With a list, the start is a position in it, so start 2 shows 9. Up from the last position wraps
// to the first (3) and down from the first wraps to the last (9); down once more gives 5.
TEST_F(SpinBoxTest, ValuesWrapAtBothEnds) {
    const TIntVector values = valuesOf({3, 5, 9});
    spin.setup(0, 0, &values, 1, 2);
    EXPECT_EQ(display.text(), "9");
    spin.buttonPressed(false);
    spin.buttonReleased();
    EXPECT_EQ(display.text(), "3");
    spin.buttonPressed(true);
    spin.buttonReleased();
    EXPECT_EQ(display.text(), "9");
    spin.buttonPressed(true);
    spin.buttonReleased();
    EXPECT_EQ(display.text(), "5");
}

// Without a list the range itself wraps: up from 100 gives 1, and down from 1 gives 100.
TEST_F(SpinBoxTest, RangeWrapsWithoutValues) {
    spin.setup(1, 100, nullptr, 1, 100);
    spin.buttonPressed(false);
    EXPECT_EQ(spin.currentValue(), 1);
    spin.buttonPressed(true);
    EXPECT_EQ(spin.currentValue(), 100);
}

// The step moves the position in the list by its full size, and the result is brought back into
// 0..2 from either side. A step equal to the list's length therefore returns to the start.
TEST_F(SpinBoxTest, LargerStepsWrapModuloTheRange) {
    struct Case {
        int64_t start;
        uint8_t step;
        bool down;
        int32_t expected;
    };
    // The values 3, 5, 9 sit at positions 0..2.
    const Case cases[] = {
        {2, 2, false, 5}, // 4 -> 1
        {0, 2, true, 5},  // -2 -> 1
        {1, 3, false, 5}, // a full turn comes back
        {2, 7, false, 3}, // 9 -> 0
        {0, 4, true, 9},  // -4 -> 2
    };
    const TIntVector values = valuesOf({3, 5, 9});
    // The same spin box is set up anew for each case, so setup must replace the position and step
    // left by the case before.
    for (const Case& c : cases) {
        spin.setup(0, 0, &values, c.step, c.start);
        spin.buttonPressed(c.down);
        spin.buttonReleased();
        EXPECT_EQ(spin.currentValue(), c.expected) << "start " << c.start << " step " << int(c.step);
    }
}

// With fewer than two values canStep is false and a press changes nothing. One value keeps showing
// 7, and an empty list leaves currentValue at 0; two values are enough to step.
TEST_F(SpinBoxTest, OneValueOrNoneCannotStep) {
    const TIntVector one = valuesOf({7});
    spin.setup(0, 0, &one, 1, 0);
    EXPECT_FALSE(spin.canStep());
    spin.buttonPressed(false);
    spin.buttonReleased();
    EXPECT_EQ(display.text(), "7");

    const TIntVector none;
    spin.setup(0, 0, &none, 1, 0);
    EXPECT_FALSE(spin.canStep());
    spin.buttonPressed(false);
    spin.buttonReleased();
    EXPECT_EQ(spin.currentValue(), 0);

    const TIntVector two = valuesOf({7, 8});
    spin.setup(0, 0, &two, 1, 0);
    EXPECT_TRUE(spin.canStep());
}

// The arrow buttons held with the pointer, wired as the lesson editor wires them, with the
// pointer's events delivered by the window system.
class HeldArrowTest : public ::testing::Test {
protected:
    // The button signals reach the spin box as the lesson editor wires them. The window is shown
    // and waited on until exposed, since the mouse events below are sent to its platform window.
    void SetUp() override {
        layout.addWidget(&display);
        layout.addWidget(&up);
        layout.addWidget(&down);
        layout.addSpacing(80);
        QObject::connect(&up, &QToolButton::pressed, &spin, [this] { spin.buttonPressed(false); });
        QObject::connect(&down, &QToolButton::pressed, &spin, [this] { spin.buttonPressed(true); });
        QObject::connect(&up, &QToolButton::released, &spin, &TSpinBox::buttonReleased);
        QObject::connect(&down, &QToolButton::released, &spin, &TSpinBox::buttonReleased);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Maps a child widget's centre into window coordinates, the frame the window-level mouse
    // events use.
    QPoint on(const QWidget& w) const { return w.mapTo(&window, w.rect().center()); }
    // A point 10 pixels in from the window's right edge, inside the 80-pixel spacing after the
    // buttons, so it lies on neither button.
    QPoint beside() const { return QPoint(window.width() - 10, window.height() / 2); }

    QWidget window;
    QHBoxLayout layout{&window};
    QLineEdit display;
    QToolButton up;
    QToolButton down;
    TSpinBox spin{&display};
};

TEST_F(HeldArrowTest, LeavingAndComingBackNeitherStopsNorSteps) {
    struct Case {
        const char* name;
        bool comeBack;      // the pointer returns onto the button before it is let go
        int repeatsOutside; // repeat ticks while the pointer is away from the button
    };
    const Case cases[] = {
        {"let go on the button after leaving it", true, 0},
        {"let go beside the button", false, 0},
        {"the repeat runs on while the pointer is away", true, 3},
    };
    // Each case presses on the up button through the window system, taking 10 to 11, then fires
    // the delay timer by hand to start the repeat. The pointer then moves off the button and, in
    // some cases, back on. Only repeat ticks fired while away may step, and the final release, on
    // or beside the button, must stop both timers.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        spin.setup(1, 100, nullptr, 1, 10);
        QWindow* handle = window.windowHandle();
        QTest::mousePress(handle, Qt::LeftButton, {}, on(up));
        EXPECT_EQ(spin.currentValue(), 11);
        spin.timerBtnPressedTimer();
        QTest::mouseMove(handle, beside());
        EXPECT_TRUE(spin.timerSpinValue.isActive()) << "leaving does not stop the repeat";
        for (int i = 0; i < c.repeatsOutside; ++i)
            spin.timerSpinValueTimer();
        if (c.comeBack)
            QTest::mouseMove(handle, on(up));
        EXPECT_EQ(spin.currentValue(), 11 + c.repeatsOutside) << "coming back does not step";
        EXPECT_TRUE(spin.timerSpinValue.isActive());
        QTest::mouseRelease(handle, Qt::LeftButton, {}, c.comeBack ? on(up) : beside());
        EXPECT_FALSE(spin.timerBtnPressed.isActive());
        EXPECT_FALSE(spin.timerSpinValue.isActive()) << "letting go stops, wherever it happens";
        EXPECT_EQ(spin.currentValue(), 11 + c.repeatsOutside);
    }
}

} // namespace
