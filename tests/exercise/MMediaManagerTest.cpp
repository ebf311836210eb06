// SPDX-License-Identifier: GPL-3.0-or-later
// The voice player: its choice of the way of playing, the rules that silence it, the exact
// argument lists of the external players, and (with the sound server that with-pulse.sh
// starts) real in-process playback.
#include "MMediaManager.h"

#include "FileUtil.h"
#include "GeneralUtil.h"
#include "NullSinkServer.h"

#include <QAudioDevice>
#include <QDir>
#include <QMediaDevices>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

void PutLE(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xFF);
}

// A 16-bit PCM wave with a quiet tone. An extra chunk of odd size before "fmt " checks that
// the reader honours the padding byte; a placeholder data size stands for a streamed file.
void WriteWave(const std::string& path, int ms, int rate = 22050, int channels = 1, bool oddChunk = false,
               bool placeholderSize = false) {
    const uint32_t frames = uint32_t(int64_t(rate) * ms / 1000);
    std::string data;
    for (uint32_t i = 0; i < frames; ++i) {
        const auto sample = int16_t(3000 * std::sin(2 * M_PI * 440.0 * i / rate));
        for (int c = 0; c < channels; ++c)
            PutLE(data, uint16_t(sample), 2);
    }
    std::string body = "WAVE";
    if (oddChunk) {
        body += "LIST";
        PutLE(body, 3, 4);
        body += std::string("abc") + '\0';
    }
    body += "fmt ";
    PutLE(body, 16, 4);
    PutLE(body, 1, 2);
    PutLE(body, uint32_t(channels), 2);
    PutLE(body, uint32_t(rate), 4);
    PutLE(body, uint32_t(rate * channels * 2), 4);
    PutLE(body, uint32_t(channels * 2), 2);
    PutLE(body, 16, 2);
    body += "data";
    PutLE(body, placeholderSize ? 0xFFFFFFFFu : uint32_t(data.size()), 4);
    body += data;
    std::string file = "RIFF";
    PutLE(file, uint32_t(body.size()), 4);
    file += body;
    std::ofstream(path, std::ios::binary) << file;
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

struct Start {
    QString program;
    QStringList arguments;
};

// A program folder with or without the test sound, the message boxes and the external starts
// recorded instead of shown or run.
class MediaManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        appDir = dir.path().toStdString();
        InstallMissingFileReporter();
        SetMessageBoxHandler([this](const MessageBoxRequest& request) {
            boxes.push_back(request);
            return int(IDOK);
        });
        MediaManagerTesting::SetExternalStarter([this](const QString& program, const QStringList& arguments) {
            starts.push_back({program, arguments});
            return startable.contains(program);
        });
    }
    void TearDown() override {
        SetMessageBoxHandler({});
        MediaManagerTesting::SetExternalStarter({});
    }
    void ShipTestSound() {
        QDir(dir.path()).mkpath("sounds");
        WriteWave(appDir + "/sounds/test.wav", 200);
    }
    std::string Wave(const std::string& name, int ms = 300) {
        const std::string path = appDir + "/" + name;
        WriteWave(path, ms);
        return path;
    }

    QTemporaryDir dir;
    std::string appDir;
    std::vector<MessageBoxRequest> boxes;
    std::vector<Start> starts;
    QStringList startable{"aplay", "paplay"};
};

TEST(WaveDuration, ReadsTheLengthFromTheHeader) {
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    struct Case {
        const char* what;
        int ms, rate, channels;
        bool oddChunk, placeholder;
    } cases[] = {
        {"mono 22 kHz", 400, 22050, 1, false, false},
        {"stereo 44.1 kHz", 250, 44100, 2, false, false},
        {"odd-sized chunk before the format", 300, 8000, 1, true, false},
        {"streamed file with a placeholder size", 500, 16000, 1, false, true},
    };
    for (const Case& c : cases) {
        const std::string path = base + "/w.wav";
        WriteWave(path, c.ms, c.rate, c.channels, c.oddChunk, c.placeholder);
        EXPECT_EQ(WaveDurationMs(path), c.ms) << c.what;
    }
}

TEST(WaveDuration, RefusesWhatIsNoWaveFile) {
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    EXPECT_EQ(WaveDurationMs(base + "/missing.wav"), -1);
    WriteText(base + "/text.wav", "this is not a sound at all");
    EXPECT_EQ(WaveDurationMs(base + "/text.wav"), -1);
    WriteText(base + "/cut.wav", std::string("RIFF\x20\0\0\0WAVEfmt \x10\0\0\0\x01\0", 22));
    EXPECT_EQ(WaveDurationMs(base + "/cut.wav"), -1);
    WriteText(base + "/nofmt.wav", std::string("RIFF\x10\0\0\0WAVEdata\x04\0\0\0abcd", 24));
    EXPECT_EQ(WaveDurationMs(base + "/nofmt.wav"), -1);
}

TEST_F(MediaManagerTest, CreationChoosesTheWayOfPlaying) {
    {
        TMediaManager player(appDir, {});
        EXPECT_EQ(player.windowTitle(), "mediaManager");
        EXPECT_FALSE(player.isVisible());
        EXPECT_EQ(player.ownerControl, &player);
        EXPECT_TRUE(player.voiceEnabled);
        EXPECT_TRUE(player.useExternalPlayer) << "no test sound in the program folder";
    }
    ShipTestSound();
    TMediaManager player(appDir, {});
    EXPECT_TRUE(player.voiceEnabled);
    EXPECT_EQ(player.useExternalPlayer, QMediaDevices::audioOutputs().isEmpty());
}

TEST_F(MediaManagerTest, ShortNamesFailSilentlyAndSwitchThePlayerOff) {
    const std::string real = Wave("real.wav");
    for (const std::string name : {"", " ", "a.wa"}) {
        TMediaManager player(appDir, {});
        EXPECT_FALSE(player.Play(name)) << "'" << name << "'";
        EXPECT_FALSE(player.voiceEnabled);
        EXPECT_FALSE(player.Play(real)) << "silent after the first failure";
    }
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(starts.empty());
}

TEST_F(MediaManagerTest, MissingFileWarnsOnceThenStaysSilent) {
    const std::string missing = appDir + "/LangFiles/haus.wav";
    TMediaManager player(appDir, {});
    EXPECT_FALSE(player.Play(missing));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "mediaManager");
    EXPECT_EQ(boxes[0].text, MissingFileText(missing));
    EXPECT_EQ(boxes[0].style & MB_ICONWARNING, MB_ICONWARNING);
    EXPECT_TRUE(boxes[0].beep);
    EXPECT_NE(boxes[0].owner, nullptr);

    EXPECT_FALSE(player.Play(missing));
    EXPECT_FALSE(player.Play(Wave("there.wav")));
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(starts.empty());
}

TEST_F(MediaManagerTest, ExternalPlayersGetArgumentListsAndFallBackInOrder) {
    const std::string wave = Wave("with space; and $(quote) 'x'.wav");
    const QString native = QString::fromStdString(wave);
    struct Case {
        const char* what;
        QStringList startable;
        bool result;
        std::vector<Start> expected;
    } cases[] = {
        {"aplay starts", {"aplay", "paplay"}, true, {{"aplay", {"-q", native}}}},
        {"aplay missing, paplay starts", {"paplay"}, true, {{"aplay", {"-q", native}}, {"paplay", {native}}}},
        {"neither starts", {}, false, {{"aplay", {"-q", native}}, {"paplay", {native}}}},
    };
    for (const Case& c : cases) {
        starts.clear();
        startable = c.startable;
        TMediaManager player(appDir, {});
        ASSERT_TRUE(player.useExternalPlayer);
        EXPECT_EQ(player.Play(wave), c.result) << c.what;
        ASSERT_EQ(starts.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < starts.size(); ++i) {
            EXPECT_EQ(starts[i].program, c.expected[i].program) << c.what;
            EXPECT_EQ(starts[i].arguments, c.expected[i].arguments) << c.what;
        }
        EXPECT_EQ(player.voiceEnabled, c.result) << c.what;
        EXPECT_TRUE(player.useExternalPlayer) << c.what;

        // A success keeps the player on the same way; a failure leaves it silent.
        starts.clear();
        EXPECT_EQ(player.Play(wave), c.result) << c.what;
        EXPECT_EQ(starts.empty(), !c.result) << c.what;
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MediaManagerTest, APlayThatFailsDuringAnotherKeepsThePlayerSilent) {
    // A play lets window events run; the exercise window may start the next voice from one of
    // them. When that one finds its file missing, the player stays off after the first ends.
    const std::string missing = appDir + "/LangFiles/hund.wav";
    TMediaManager player(appDir, {});
    ASSERT_TRUE(player.useExternalPlayer);
    MediaManagerTesting::SetExternalStarter([&](const QString& program, const QStringList& arguments) {
        starts.push_back({program, arguments});
        if (starts.size() == 1) {
            EXPECT_FALSE(player.Play(missing));
        }
        return true;
    });
    EXPECT_TRUE(player.Play(Wave("haus.wav"))) << "the first voice itself was started";
    EXPECT_FALSE(player.voiceEnabled);
    EXPECT_FALSE(player.Play(missing));
    EXPECT_FALSE(player.Play(Wave("dog.wav")));
    EXPECT_EQ(boxes.size(), 1u) << "the warning came again";
    EXPECT_EQ(starts.size(), 1u);
}

// Runs through with-pulse.sh (see NullSinkServer.h).
class MediaManagerPulse : public MediaManagerTest {
protected:
    void SetUp() override {
        if (const std::string why = missingNullSink(); !why.empty())
            GTEST_SKIP() << why;
        MediaManagerTest::SetUp();
        startable.clear();
        ShipTestSound();
    }

    // The streams the sound server is playing right now.
    static QString SinkInputs() {
        QProcess pactl;
        pactl.start("pactl", {"list", "short", "sink-inputs"});
        pactl.waitForFinished(5000);
        return QString::fromLocal8Bit(pactl.readAllStandardOutput()).trimmed();
    }
};

TEST_F(MediaManagerPulse, PlaysAWaveFileToItsEndThroughTheSoundServer) {
    TMediaManager player(appDir, {});
    ASSERT_FALSE(player.useExternalPlayer);
    const std::string wave = Wave("tone.wav", 800);

    // Window events keep running during the play: this timer keeps firing in the middle of it
    // until it sees the stream on the server (how soon the stream appears depends on the load).
    QString during;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (during.isEmpty())
            during = SinkInputs();
    });
    probe.start(50);
    EXPECT_TRUE(player.Play(wave));
    probe.stop();
    EXPECT_FALSE(during.isEmpty()) << "no stream reached the sound server during the play";
    EXPECT_TRUE(SinkInputs().isEmpty()) << "the stream outlived the play";
    EXPECT_TRUE(player.voiceEnabled);
    EXPECT_FALSE(player.useExternalPlayer);

    EXPECT_TRUE(player.Play(wave)) << "a success keeps the in-process way";
    EXPECT_TRUE(starts.empty());
    EXPECT_TRUE(boxes.empty());
}

// What reaches the sound server is the whole sound: the monitor of the null sink hears as
// many milliseconds of tone as the file holds, its end not cut off when the play returns.
TEST_F(MediaManagerPulse, TheWholeSoundReachesTheServer) {
    TMediaManager player(appDir, {});
    ASSERT_FALSE(player.useExternalPlayer);
    const std::string wave = Wave("tone.wav", 800);
    QProcess monitor;
    monitor.start("parec", {"--device=" + qEnvironmentVariable("LEX_PULSE_NULL_SINK") + ".monitor", "--raw",
                            "--format=s16le", "--rate=22050", "--channels=1", "--latency-msec=20"});
    ASSERT_TRUE(monitor.waitForStarted(5000));
    // The recording is running once its first silence arrives.
    ASSERT_TRUE(monitor.waitForReadyRead(5000));
    QByteArray heard = monitor.readAllStandardOutput();
    EXPECT_TRUE(player.Play(wave));
    // The server's own buffer may still hold the tail when the play returns; give it time to
    // come out before the recording stops.
    for (int i = 0; i < 10; ++i) {
        monitor.waitForReadyRead(100);
        heard += monitor.readAllStandardOutput();
    }
    monitor.kill();
    monitor.waitForFinished(5000);
    heard += monitor.readAllStandardOutput();

    int loudSamples = 0;
    const auto* samples = reinterpret_cast<const int16_t*>(heard.constData());
    for (qsizetype i = 0; i < heard.size() / 2; ++i)
        loudSamples += std::abs(samples[i]) > 1000;
    // A 440 Hz tone of amplitude 3000 is above 1000 for four fifths of its samples.
    const double heardMs = loudSamples / 0.78 / 22.05;
    EXPECT_GT(heardMs, 760) << "heard only " << heardMs << " ms of 800";
    EXPECT_LT(heardMs, 840) << "heard " << heardMs << " ms of 800";
}

TEST_F(MediaManagerPulse, AFileThePlayerCannotOpenSilencesIt) {
    TMediaManager player(appDir, {});
    ASSERT_FALSE(player.useExternalPlayer);
    const std::string bad = appDir + "/bad.wav";
    WriteText(bad, "certainly not a sound");
    EXPECT_FALSE(player.Play(bad));
    EXPECT_FALSE(player.voiceEnabled);
    EXPECT_FALSE(player.Play(Wave("good.wav")));
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(starts.empty());
}

TEST_F(MediaManagerPulse, APlayThatFailsDuringAnotherKeepsThePlayerSilent) {
    TMediaManager player(appDir, {});
    ASSERT_FALSE(player.useExternalPlayer);
    const std::string missing = appDir + "/LangFiles/hund.wav";
    // The second voice starts from the window's event loop while the first one sounds.
    bool nestedPlayed = false;
    QTimer::singleShot(100, &player, [&] {
        nestedPlayed = true;
        EXPECT_FALSE(player.Play(missing));
    });
    EXPECT_TRUE(player.Play(Wave("haus.wav", 800)));
    ASSERT_TRUE(nestedPlayed) << "the second voice did not come during the first";
    EXPECT_FALSE(player.voiceEnabled);
    EXPECT_FALSE(player.Play(missing));
    EXPECT_FALSE(player.Play(Wave("dog.wav")));
    EXPECT_EQ(boxes.size(), 1u) << "the warning came again";
}

TEST_F(MediaManagerPulse, ReleasingThePlayerDuringItsPlayEndsThePlaySafely) {
    auto player = std::make_unique<TMediaManager>(appDir, std::string());
    ASSERT_FALSE(player->useExternalPlayer);
    const std::string wave = Wave("long.wav", 3000);
    QTimer::singleShot(300, [&] { player.reset(); });
    TMediaManager* raw = player.get();
    raw->Play(wave);
    EXPECT_EQ(player, nullptr);
}

} // namespace
