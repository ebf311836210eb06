// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The platform errors of the program. Data operations report ordinary failure by a boolean
// result; these exceptions stand for the errors that end a user action and are shown to the
// user by the window layer.

#include <stdexcept>
#include <string>

// A text that should have been a decimal integer was not one.
class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const std::string& text)
        : std::runtime_error("'" + text + "' is not a valid integer value") {}
};

// A file exists but could not be opened, read or closed.
class EInOutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The settings file refused a write.
class EIniFileException : public std::runtime_error {
public:
    explicit EIniFileException(const std::string& path) : std::runtime_error("Unable to write to " + path) {}
};
