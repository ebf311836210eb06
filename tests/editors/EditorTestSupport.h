// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A program folder in a temporary directory with Lexarium.Ini, the interface texts built from
// the project's own text source, and scripted message boxes, file dialogs and help.

#include "AppIniFile.h"
#include "AppLangHandl.h"
#include <QList>

#include "QtText.h"
#include "GeneralUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <deque>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace editortest {

// Reads the whole file as raw bytes. A file that cannot be opened yields an empty string.
inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    // Binary mode with truncation keeps "\r\n" exactly as written and drops any earlier contents.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The text database of the interface texts, stored as the program stores it.
inline byteArray interfaceTextDb() {
    // The text source is found relative to the fixtures folder, so the tests read the project's
    // own interface texts.
    const std::string source = readFile(LEX_FIXTURES_DIR "/../../data/texts.txt");
    TStrVector lines;
    std::istringstream in(source);
    std::string line;
    // A line opening a section is added before the check for its end, and the closing "[##]" after
    // being added. Both markers are kept. For example, "[EN]", "a", "[##]", "x" keeps the first
    // three lines and drops "x".
    bool inSection = false;
    while (std::getline(in, line)) {
        // Removing a trailing carriage return lets files with Windows line endings still match the
        // section markers.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line == "[EN]" || line == "[DE]")
            inSection = true;
        if (inSection)
            lines.add(line);
        if (line == "[##]")
            inSection = false;
    }
    return BuildTextDb(lines);
}

struct MessageRecord {
    std::string caption;
    std::string text;
    int style = 0;
    bool beep = false;
};

// The program folder, its settings, its texts and the scripted answers of every modal question.
class EditorEnv : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // encodeName gives the temporary path in the local 8-bit encoding used by the std::string
        // paths below.
        appDir = QFile::encodeName(dir.path()).toStdString();
        // The settings file sets only the interface language to EN. ini->iniFound is asserted so a
        // missing file stops the test.
        writeFile(appDir + "/Lexarium.Ini", "[Application]\r\nLanguage=EN\r\n");
        const byteArray db = interfaceTextDb();
        writeFile(appDir + "/Text.Db", std::string(db.begin(), db.end()));
        ASSERT_TRUE(texts.LoadTextDb(appDir + "/Text.Db", {}, nullptr));
        ASSERT_TRUE(texts.SetLanguage("EN"));
        ini = std::make_unique<TAppIniFile>(appDir, nullptr);
        ASSERT_TRUE(ini->iniFound);
        // Every message box is recorded, then answered from the front of answers. It gets IDOK
        // once the queue is empty.
        SetMessageBoxHandler([this](const MessageBoxRequest& rq) {
            messages.push_back({rq.caption, rq.text, rq.style, rq.beep});
            if (answers.empty())
                return int(IDOK);
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
        // Each file request is kept, and the next chosen file is returned. Once chosenFiles runs
        // out, an empty QString is returned.
        SetFileDialogHandler([this](const FileDialogRequest& rq) {
            fileRequests.push_back(rq);
            if (chosenFiles.empty())
                return QString();
            const QString chosen = chosenFiles.front();
            chosenFiles.pop_front();
            return chosen;
        });
        SetHelpHandler([this](const QString& topic) { helpTopics.push_back(topic); });
    }
    void TearDown() override {
        // Emptying the handlers stops later code from calling lambdas that capture this fixture
        // after it is gone.
        SetMessageBoxHandler({});
        SetFileDialogHandler({});
        SetHelpHandler({});
    }

    std::string path(const std::string& relative) const { return appDir + "/" + relative; }
    std::string text(int key) const { return texts.GetText(key); }

    // QTemporaryDir removes the folder and everything written into it when the fixture is
    // destroyed.
    QTemporaryDir dir;
    std::string appDir;
    TAppLangHandler texts;
    std::unique_ptr<TAppIniFile> ini;
    std::vector<MessageRecord> messages;
    std::deque<int> answers;
    std::vector<FileDialogRequest> fileRequests;
    std::deque<QString> chosenFiles;
    std::vector<QString> helpTopics;
};

} // namespace editortest
