// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the lesson editor on a lesson of 2,000 pairs, each with a picture on both sides (a
// PNG file of its own beside the language file), beside the same lesson without pictures: from
// the editor's making until its first drawing. The goal: with pictures at most 1.2 times the time
// without. The list names the pictures; only the selected pair's picture is read, for its preview.

#include "AppIniFile.h"
#include "AppLangHandl.h"
#include "EditLesson.h"
#include "Lesson.h"
#include "Vector.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int kPairs = 2000;

class EditorFixture {
public:
    EditorFixture() {
        if (!dir.isValid())
            std::abort();
        appDir = QFile::encodeName(dir.path()).toStdString();
        std::ofstream(appDir + "/Lexarium.Ini", std::ios::binary) << "[Application]\r\nLanguage=EN\r\n";
        if (!QFile::copy(LEX_RUNTIME_DIR "/Text.Db", dir.filePath("Text.Db")) ||
            !texts.LoadTextDb(appDir + "/Text.Db", {}, nullptr) || !texts.SetLanguage("EN"))
            std::abort();
        ini = std::make_unique<TAppIniFile>(appDir, nullptr);
        langFile = appDir + "/Eng_Ger.lang";
        QDir().mkpath(dir.filePath("Eng_Ger.pictures"));
        used.setAt(0, true);
        for (TLesson* lesson : {&plain, &pictured}) {
            lesson->number = 1;
            for (int n = 0; n < kPairs; ++n) {
                TWordPear* pair = lesson->newPair(n);
                pair->word1 = "the word " + std::to_string(n);
                pair->word2 = "das Wort " + std::to_string(n);
                pair->wave1 = pair->wave2 = " ";
                pair->use = true;
            }
        }
        for (int n = 0; n < kPairs; ++n) {
            const QString name = QStringLiteral("Eng_Ger.pictures/picture_%1.png").arg(n);
            QImage image(640, 480, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(n % 360, 160, 220));
            if (!image.save(dir.filePath(name)))
                std::abort();
            TWordPear* pair = pictured.getPair(uint32_t(n));
            pair->picture1 = pair->picture2 = name.toStdString();
        }
    }

    // Makes the editor on the lesson, shows it and draws it once, as the screen would.
    void open(TLesson& lesson) {
        TeditLessonDlg editor(nullptr, &texts, ini.get(), nullptr);
        editor.setup("English", "German", &used, 10, &lesson, false);
        editor.setPictureFile(langFile);
        editor.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(editor.grab());
    }

    TLesson plain;
    TLesson pictured;

private:
    QTemporaryDir dir;
    std::string appDir;
    std::string langFile;
    TAppLangHandler texts;
    std::unique_ptr<TAppIniFile> ini;
    TBoolVector used;
};

EditorFixture& fixture() {
    static EditorFixture f;
    return f;
}

void EditLesson_open(benchmark::State& state) {
    EditorFixture& f = fixture();
    TLesson& lesson = state.range(0) != 0 ? f.pictured : f.plain;
    for (auto _ : state)
        f.open(lesson);
}
BENCHMARK(EditLesson_open)->ArgName("pictures")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
