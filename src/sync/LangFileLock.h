// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The lock of a language file while an editor holds it: a file beside it ("Words.lang.lock") that
// names the program, its process and its machine. A second program that finds the lock taken
// opens the file read-only and says who holds it, so that two editors never save over each
// other. A lock left by a program that ended without removing it is taken over on its own machine;
// one of another machine (carried by a sync tool) holds until that machine's program frees it.

#include <QLockFile>
#include <QString>
#include <memory>
#include <string>

class TLangFileLock {
public:
    // Who holds the lock another program took.
    struct THolder {
        QString program;
        qint64 process = 0;
        QString machine;
    };

    // Takes the lock of the file, giving up the one held before; true when it is held now (also
    // when it was already, when another window of this program holds it, and when the folder
    // takes no lock file at all). False when another program holds it: holder() names that
    // program and the lock held before is kept.
    bool take(const std::string& langFilePath);
    // Whether another program holds the lock of the file, without taking it (for a file about to
    // be written under a new name); holder() then names that program.
    bool heldElsewhere(const std::string& langFilePath);
    // Gives the lock up.
    void release();
    // Whether the lock of this file is held here.
    bool holds(const std::string& langFilePath) const;
    const THolder& holder() const { return lastHolder; }

private:
    std::string heldPath;
    std::unique_ptr<QLockFile> lock;
    THolder lastHolder;
};
