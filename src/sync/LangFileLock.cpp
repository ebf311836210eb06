// SPDX-License-Identifier: GPL-3.0-or-later
#include "LangFileLock.h"

#include "QtText.h"

bool TLangFileLock::take(const std::string& langFilePath) {
    if (holds(langFilePath))
        return true;
    auto next = std::make_unique<QLockFile>(toQ(langFilePath) + QStringLiteral(".lock"));
    // An editor stays open for hours: the lock never goes stale by its age, only when its
    // program is gone.
    next->setStaleLockTime(0);
    const bool locked = next->tryLock(0);
    if (!locked && next->error() == QLockFile::LockFailedError) {
        lastHolder = {};
        next->getLockInfo(&lastHolder.process, &lastHolder.machine, &lastHolder.program);
        return false;
    }
    release();
    // A folder that takes no lock (read-only media) keeps no other program out either: the file
    // is edited without one.
    if (locked) {
        lock = std::move(next);
        heldPath = langFilePath;
    }
    return true;
}

void TLangFileLock::release() {
    lock.reset();
    heldPath.clear();
}

bool TLangFileLock::holds(const std::string& langFilePath) const {
    return lock && heldPath == langFilePath;
}
