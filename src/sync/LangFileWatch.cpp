// SPDX-License-Identifier: GPL-3.0-or-later
#include "LangFileWatch.h"

#include "QtText.h"
#include "ReviewLog.h"

#include <QFileInfo>

// Both watcher signals lead to noticed(), and the timer is single-shot, so a burst of notices ends
// in one changed() once they pause for kSettleMs.
TLangFileWatch::TLangFileWatch(QObject* parent) : QObject(parent) {
    settleTimer.setObjectName("settleTimer");
    settleTimer.setSingleShot(true);
    settleTimer.setInterval(kSettleMs);
    connect(&settleTimer, &QTimer::timeout, this, &TLangFileWatch::settleTimerTimer);
    connect(&watcher, &QFileSystemWatcher::fileChanged, this, &TLangFileWatch::noticed);
    connect(&watcher, &QFileSystemWatcher::directoryChanged, this, &TLangFileWatch::noticed);
}

void TLangFileWatch::watch(const std::string& langFilePath) {
    // Watching the same path again returns early, which keeps its watches and any pending
    // changed().
    if (langFilePath == langFile)
        return;
    langFile = langFilePath;
    for (const QStringList& paths : {watcher.files(), watcher.directories()})
        if (!paths.isEmpty())
            watcher.removePaths(paths);
    // Stopping the timer keeps a change to the previous file from reporting changed() for the new
    // one.
    settleTimer.stop();
    watchPaths();
}

void TLangFileWatch::noticed() {
    watchPaths();
    // Each notice restarts the timer, so changes 100 ms apart postpone changed() until 400 ms
    // after the last.
    settleTimer.start();
}

void TLangFileWatch::watchPaths() {
    if (langFile.empty())
        return;
    // A file replaced or made anew is watched again under its name.
    const QString file = toQ(langFile);
    const QString log = toQ(ReviewLog::PathFor(langFile));
    // Only existing, unwatched paths are added; a log made later appears as a folder change, and
    // noticed() then adds it.
    for (const QString& path : {file, log, QFileInfo(file).absolutePath()})
        if (QFileInfo::exists(path) && !watcher.files().contains(path) &&
            !watcher.directories().contains(path))
            watcher.addPath(path);
}

void TLangFileWatch::settleTimerTimer() {
    emit changed();
}
