// SPDX-License-Identifier: GPL-3.0-or-later
#include "MMediaManager.h"

#include "QtText.h"
#include "FileUtil.h"
#include "GeneralUtil.h"

#include <QApplication>
#include <QAudioDevice>
#include <QAudioOutput>
#include <QEventLoop>
#include <QFile>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <array>
#include <fstream>

namespace {

// How long opening a file may take before it counts as failed, how long a play may run past
// the sound's own length before we stop waiting, and the longest wait at all: a backend that
// never reports the end must not freeze the exercise window.
constexpr int kOpenLimitMs = 5000;
constexpr int64_t kEndMarginMs = 1500;
constexpr int64_t kLongestWaitMs = 30000;

MediaManagerTesting::ExternalStarter gStarter;

bool StartDetached(const QString& program, const QStringList& arguments) {
    if (gStarter)
        return gStarter(program, arguments);
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // The players run on after we return; their chatter does not belong on our terminal.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}

// The file name as Qt wants it: the same bytes that the file tests of FileUtil use.
QString NativeName(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

uint32_t LittleEndian(const unsigned char* p, int bytes) {
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | p[i];
    return value;
}

int64_t WaitLimitMs(int64_t durationMs) {
    return durationMs > 0 ? std::min(durationMs + kEndMarginMs, kLongestWaitMs) : kLongestWaitMs;
}

} // namespace

namespace MediaManagerTesting {
void SetExternalStarter(ExternalStarter starter) {
    gStarter = std::move(starter);
}
} // namespace MediaManagerTesting

int64_t WaveDurationMs(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return -1;
    in.seekg(0, std::ios::end);
    const int64_t fileSize = in.tellg();
    in.seekg(0);
    std::array<unsigned char, 12> riff{};
    if (!in.read(reinterpret_cast<char*>(riff.data()), riff.size()) ||
        std::string(riff.begin(), riff.begin() + 4) != "RIFF" ||
        std::string(riff.begin() + 8, riff.end()) != "WAVE")
        return -1;
    uint32_t byteRate = 0;
    int64_t pos = 12;
    while (pos + 8 <= fileSize) {
        std::array<unsigned char, 8> head{};
        in.seekg(pos);
        if (!in.read(reinterpret_cast<char*>(head.data()), head.size()))
            return -1;
        const std::string id(head.begin(), head.begin() + 4);
        const int64_t size = LittleEndian(head.data() + 4, 4);
        if (id == "fmt ") {
            std::array<unsigned char, 16> fmt{};
            if (size < 16 || !in.read(reinterpret_cast<char*>(fmt.data()), fmt.size()))
                return -1;
            byteRate = LittleEndian(fmt.data() + 8, 4);
        } else if (id == "data") {
            if (byteRate == 0)
                return -1;
            // Streamed files may carry a placeholder size; the bytes on disk are what plays.
            const int64_t bytes = std::min(size, fileSize - pos - 8);
            return bytes * 1000 / byteRate;
        }
        pos += 8 + size + (size & 1);
    }
    return -1;
}

TMediaManager::TMediaManager(const std::string& appDir, const std::string& speechCacheDir, QWidget* parent)
    : QWidget(parent), speechCache(speechCacheDir) {
    setWindowTitle(QStringLiteral("mediaManager"));
    setObjectName(QStringLiteral("mediaManager"));
    voiceEnabled = true;
    useExternalPlayer = false;
    ownerControl = this;
    // Without an audio output the multimedia backend may report "playing" forever; and a
    // program folder whose test sound cannot be read would not play the words either.
    if (QMediaDevices::audioOutputs().isEmpty() || WaveDurationMs(appDir + "/sounds/test.wav") < 0)
        useExternalPlayer = true;
}

TMediaManager::~TMediaManager() = default;

QWidget* TMediaManager::MessageOwnerWindow() {
    QWidget* active = QApplication::activeWindow();
    return active != nullptr ? active : this;
}

bool TMediaManager::Play(const std::string& fullPath) {
    bool result = false;
    if (voiceEnabled && fullPath.size() > 4 &&
        FileExistsMsg(fullPath, fromQ(ownerControl->windowTitle()), OwnerOf(MessageOwnerWindow()))) {
        // Window events run while we play; one of them may close the exercise window and
        // release this player. Then nothing of it may be touched any more.
        QPointer<TMediaManager> alive(this);
        result = useExternalPlayer ? PlayExternal(fullPath) : PlayInProcess(fullPath);
        if (alive.isNull())
            return result;
    }
    // A successful play keeps the way of playing; a failed one silences the player. A play that
    // ran while this one let window events run may have silenced it meanwhile: that holds too,
    // or its warning would come again with the next missing file.
    if (!result)
        voiceEnabled = false;
    return result;
}

bool TMediaManager::PlaySide(const Side& side) {
    if (!voiceEnabled || !speakWithoutRecording || side.voice.empty() || FileExistsMsg(side.wavePath))
        return Play(side.wavePath);
    std::string spoken;
    if (speechCache.waveFile(side.voice, side.text, spoken) == SpeechStatus::Spoken)
        return Play(spoken);
    return Play(side.wavePath);
}

bool TMediaManager::PlayExternal(const std::string& fullPath) {
    const QString file = NativeName(fullPath);
    return StartDetached(QStringLiteral("aplay"), {QStringLiteral("-q"), file}) ||
           StartDetached(QStringLiteral("paplay"), {file});
}

bool TMediaManager::PlayInProcess(const std::string& fullPath) {
    // Each play has its own player: a play started from a window event during another one's
    // wait overlaps it instead of cutting it off.
    QMediaPlayer mediaPlayer;
    QAudioOutput output;
    mediaPlayer.setAudioOutput(&output);
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    const int64_t headerMs = WaveDurationMs(fullPath);
    bool opened = false;
    bool failed = false;
    bool ended = false;

    const auto finish = [&loop](bool& flag) {
        flag = true;
        loop.quit();
    };
    connect(&mediaPlayer, &QMediaPlayer::mediaStatusChanged, &loop, [&](QMediaPlayer::MediaStatus status) {
        switch (status) {
        case QMediaPlayer::LoadedMedia:
        case QMediaPlayer::BufferedMedia:
            if (!opened) {
                opened = true;
                deadline.start(int(WaitLimitMs(headerMs > 0 ? headerMs : mediaPlayer.duration())));
                mediaPlayer.play();
            }
            break;
        case QMediaPlayer::EndOfMedia:
            finish(ended);
            break;
        case QMediaPlayer::InvalidMedia:
            finish(failed);
            break;
        default:
            break;
        }
    });
    connect(&mediaPlayer, &QMediaPlayer::durationChanged, &loop, [&](qint64 duration) {
        if (opened && headerMs <= 0 && duration > 0)
            deadline.start(int(WaitLimitMs(duration)));
    });
    connect(&mediaPlayer, &QMediaPlayer::errorOccurred, &loop, [&] { finish(failed); });
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);

    deadline.start(kOpenLimitMs);
    mediaPlayer.setSource(QUrl::fromLocalFile(NativeName(fullPath)));
    if (!failed && !ended)
        loop.exec();
    mediaPlayer.stop();
    // Running out of time once the sound plays means the backend did not report its end; the
    // sound itself has been given its length.
    return opened && !failed;
}
