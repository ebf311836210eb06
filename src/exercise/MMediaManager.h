// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The voice player: plays the wave file that belongs to a word, either in the program itself
// (Qt Multimedia, waiting for the end while window events keep running) or through an external
// player program started in the background. A word without a recording is spoken by speech
// synthesis when that is allowed, and its sound plays the same way. The first failed play
// switches it off for the rest of its life, so a missing voice costs the learner one warning,
// not one per card.

#include "SpeechCache.h"

#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

class TMediaManager : public QWidget {
    Q_OBJECT
public:
    // appDir: the folder of the shipped data. Its sounds/test.wav, together with an audio output, decides
    // whether the in-process way can be used; otherwise the external players are. speechCacheDir:
    // where words spoken by synthesis are kept (nothing is kept when it is empty).
    TMediaManager(const std::string& appDir, const std::string& speechCacheDir, QWidget* parent = nullptr);
    ~TMediaManager() override;

    // Plays the file at the full path (the program's byte form of a file name). True when the
    // sound was played to its end (in-process) or the player program was started (external).
    bool Play(const std::string& fullPath);

    // One side of a pair: its recording's full path (empty when it has none), the voice of its
    // language (empty for none) and its word.
    struct Side {
        std::string wavePath;
        std::string voice;
        std::string text;
    };
    // Plays the side's recording; without one, or when its file is missing, speaks the word by
    // synthesis if speakWithoutRecording allows it. Only when neither gives a sound does the
    // side count as a failed play of its recording.
    bool PlaySide(const Side& side);
    bool speakWithoutRecording = false;
    // How much the words spoken by synthesis may keep on disk.
    void setSpeechCacheLimit(uint64_t bytes) { speechCache.setLimit(bytes); }

    bool voiceEnabled = true;
    bool useExternalPlayer = false;
    // Its caption titles the warning about a missing voice file.
    QWidget* ownerControl = nullptr;

private:
    TSpeechCache speechCache;
    bool PlayInProcess(const std::string& fullPath);
    bool PlayExternal(const std::string& fullPath);
    QWidget* MessageOwnerWindow();
};

// The length of a PCM wave file in milliseconds, from its header; -1 when the file cannot be
// read or is not a wave file with a format and a data chunk.
int64_t WaveDurationMs(const std::string& path);

namespace MediaManagerTesting {
// Starts an external program in the background with an argument list; true when it started.
using ExternalStarter = std::function<bool(const QString& program, const QStringList& arguments)>;
// Replaces the real start (tests); an empty function restores it.
void SetExternalStarter(ExternalStarter starter);
} // namespace MediaManagerTesting
