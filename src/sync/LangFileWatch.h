// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Notices when a language file or its review log changes on disk: another program saved it, a
// sync tool brought another machine's version, or a conflict copy arrived beside it (whose
// reviews every reading of the log takes in). The folder is watched as well as the files, since
// an atomic save replaces a file by another under the same name, which a watch of the old one
// no longer sees.

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <string>

class TLangFileWatch : public QObject {
    Q_OBJECT
public:
    explicit TLangFileWatch(QObject* parent = nullptr);

    // Watches the file, its log and their folder; nothing for an empty path.
    void watch(const std::string& langFilePath);
    const std::string& watched() const { return langFile; }

    // A sync tool writes a file in pieces and a save replaces it in two steps: changed() comes
    // once the changes have paused this long.
    static constexpr int kSettleMs = 400;
    QTimer settleTimer;
    void settleTimerTimer();

signals:
    void changed();

private:
    void noticed();
    void watchPaths();

    QFileSystemWatcher watcher;
    std::string langFile;
};
