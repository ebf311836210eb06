// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finds a window's control by its object name; a missing one fails the test that asked.

#include <QObject>
#include <QString>
#include <gtest/gtest.h>

template <typename T> T* ChildNamed(const QObject* parent, const char* name) {
    T* child = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}
