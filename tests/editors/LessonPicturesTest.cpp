// SPDX-License-Identifier: GPL-3.0-or-later
// The lesson editor's pictures: added from a file, pasted, dropped on a row and removed; stored
// beside the language file, shown in the pair list and saved into the lesson.
#include "EditLesson.h"
#include "EditorTestSupport.h"
#include "PictureTexts.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <memory>

namespace {

using editortest::EditorEnv;

class LessonPictures : public EditorEnv {
protected:
    TeditLessonDlg& open(const std::string& langFile) {
        used.setAt(0, true);
        for (const auto& [slot, words] : {std::pair{0, std::pair{"house", "Haus"}}, {1, {"tree", "Baum"}}}) {
            TWordPear* pair = lesson.newPair(slot);
            pair->word1 = words.first;
            pair->word2 = words.second;
            pair->wave1 = pair->wave2 = " ";
            pair->use = true;
        }
        lesson.getPair(1)->picture1 = "Eng_Ger.pictures/old.png";
        lesson.getPair(1)->picture2 = "Eng_Ger.pictures/old.png";
        lesson.number = 1;
        dlg = std::make_unique<TeditLessonDlg>(nullptr, &texts, ini.get(), nullptr);
        dlg->setup("English", "German", &used, 10, &lesson, false);
        dlg->setPictureFile(langFile);
        dlg->show();
        return *dlg;
    }
    void select(int row) {
        dlg->wordPearList->clearSelection();
        dlg->wordPearList->topLevelItem(row)->setSelected(true);
    }
    QString pictureCell(int row) const {
        return dlg->wordPearList->topLevelItem(row)->text(TeditLessonDlg::ColPicture);
    }
    // A picture file outside the language file's folder.
    QString sourcePicture(const QString& name) const {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString file = dir.filePath(name);
        EXPECT_TRUE(image.save(file));
        return file;
    }
    void dropOn(int row, QMimeData& data) {
        QWidget* viewport = dlg->wordPearList->viewport();
        const QPoint at = dlg->wordPearList->visualItemRect(dlg->wordPearList->topLevelItem(row)).center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
    }

    TBoolVector used;
    TLesson lesson;
    std::unique_ptr<TeditLessonDlg> dlg;
};

} // namespace

TEST_F(LessonPictures, AddPasteDropAndRemoveReachTheLessonAtSave) {
    const std::string langFile = path("LangFiles/Eng_Ger.lang");
    open(langFile);
    EXPECT_EQ(pictureCell(0), "");
    EXPECT_EQ(pictureCell(1), "old.png");

    // Added from a file: copied into the picture folder under its own name.
    select(0);
    chosenFiles.push_back(sourcePicture("Haus Foto.png"));
    dlg->btnAddPictureClick();
    EXPECT_EQ(dlg->rowPictures(0), (std::array<std::string, 2>{"Eng_Ger.pictures/Haus_Foto.png",
                                                               "Eng_Ger.pictures/Haus_Foto.png"}));
    EXPECT_EQ(pictureCell(0), "Haus_Foto.png");
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(path("LangFiles/Eng_Ger.pictures/Haus_Foto.png"))));
    EXPECT_FALSE(dlg->picturePreview->pixmap().isNull());

    // Pasted: stored as PNG named after the word; a second paste never overwrites the first.
    QImage blue(20, 20, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QApplication::clipboard()->setImage(blue);
    select(1);
    dlg->btnPastePictureClick();
    EXPECT_EQ(dlg->rowPictures(1)[0], "Eng_Ger.pictures/tree.png");
    dlg->btnPastePictureClick();
    EXPECT_EQ(dlg->rowPictures(1)[1], "Eng_Ger.pictures/tree_2.png");
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(path("LangFiles/Eng_Ger.pictures/tree.png"))));

    // Dropped: a file, then an image, on the row under the pointer.
    auto file = std::make_unique<QMimeData>();
    file->setUrls({QUrl::fromLocalFile(sourcePicture("dropped.png"))});
    dropOn(0, *file);
    EXPECT_EQ(dlg->rowPictures(0)[0], "Eng_Ger.pictures/dropped.png");
    auto image = std::make_unique<QMimeData>();
    image->setImageData(blue);
    dropOn(1, *image);
    EXPECT_EQ(dlg->rowPictures(1)[0], "Eng_Ger.pictures/tree_3.png");

    // Removed: the row has none, the file stays.
    select(1);
    dlg->btnRemovePictureClick();
    EXPECT_EQ(dlg->rowPictures(1), (std::array<std::string, 2>{}));
    EXPECT_EQ(pictureCell(1), "");
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(path("LangFiles/Eng_Ger.pictures/tree_3.png"))));

    dlg->btnSafeClick();
    EXPECT_TRUE(dlg->lessonEdited());
    EXPECT_EQ(lesson.getPair(0)->picture1, "Eng_Ger.pictures/dropped.png");
    EXPECT_EQ(lesson.getPair(1)->picture1, "");
    EXPECT_TRUE(messages.empty());
}

// A language file never saved has no folder for pictures: the editor says so and adds none.
TEST_F(LessonPictures, WithoutASavedLanguageFileNoPictureIsStored) {
    open({});
    select(0);
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QApplication::clipboard()->setImage(image);
    dlg->btnPastePictureClick();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, text(PictureTexts::kNoFolderYet));
    EXPECT_EQ(dlg->rowPictures(0), (std::array<std::string, 2>{}));
}
