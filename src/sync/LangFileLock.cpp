// SPDX-License-Identifier: GPL-3.0-or-later
#include "LangFileLock.h"

#include "QtText.h"

#include <QCoreApplication>
#include <QSysInfo>

bool TLangFileLock::take(const std::string& langFilePath) {
    if (holds(langFilePath))
        return true;
    auto next = std::make_unique<QLockFile>(toQ(langFilePath) + QStringLiteral(".lock"));
    // An editor stays open for hours: the lock never goes stale by its age, only when its
    // program is gone.
    next->setStaleLockTime(0);
    const bool locked = next->tryLock(0);
    if (!locked && next->error() == QLockFile::LockFailedError) {
        THolder holder;
        next->getLockInfo(&holder.process, &holder.machine, &holder.program);
        // Another window of this very program holds it: no other program can save over it.
        if (holder.process == QCoreApplication::applicationPid() &&
            holder.machine == QSysInfo::machineHostName())
            return true;
        lastHolder = holder;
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

bool TLangFileLock::heldElsewhere(const std::string& langFilePath) {
    if (holds(langFilePath))
        return false;
    QLockFile probe(toQ(langFilePath) + QStringLiteral(".lock"));
    probe.setStaleLockTime(0);
    if (probe.tryLock(0)) {
        probe.unlock();
        return false;
    }
    if (probe.error() != QLockFile::LockFailedError)
        return false;
    THolder holder;
    probe.getLockInfo(&holder.process, &holder.machine, &holder.program);
    if (holder.process == QCoreApplication::applicationPid() && holder.machine == QSysInfo::machineHostName())
        return false;
    lastHolder = holder;
    return true;
}

bool TLangFileLock::holds(const std::string& langFilePath) const {
    return lock && heldPath == langFilePath;
}
