// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Looks at a window as it shows in an interface language and lists what a translation broke:
// a text wider than the room its widget has, an access key given twice within the window or
// within one of its menus, a layout direction other than the language's.

#include <QWidget>

#include <string>
#include <vector>

class WindowInspector {
public:
    // code: the interface language ("FR"); problems: where each problem found is added, as one
    // line naming the language, the window, the widget and its text.
    WindowInspector(std::string code, std::vector<std::string>& problems)
        : code(std::move(code)), problems(problems) {}

    // Every check on the window, shown and laid out, named `name` in the problems.
    void Inspect(QWidget* window, const std::string& name);

    // The single checks.
    void CheckDirection(QWidget* window, const std::string& name);
    void CheckAccessKeys(QWidget* window, const std::string& name);
    void CheckFit(QWidget* window, const std::string& name);

private:
    void add(const std::string& name, const QWidget* widget, const QString& text, const std::string& problem);

    std::string code;
    std::vector<std::string>& problems;
};
