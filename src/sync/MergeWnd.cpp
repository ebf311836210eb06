// SPDX-License-Identifier: GPL-3.0-or-later
#include "MergeWnd.h"

#include "InterfaceLanguage.h"
#include "QtText.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <tuple>

namespace {

// What is kept stands beside the pair, where it shows in a narrow window too.
enum Column { ColLesson, ColPair, ColKeep, ColHere, ColThere };

} // namespace

TMergeWnd::TMergeWnd(QWidget* owner, const TAppLangHandler* texts, const std::string& copyName,
                     std::vector<TPairDifference> differencesToShow)
    : QDialog(owner), appLangHandler(texts), differences(std::move(differencesToShow)),
      chosen(differences.size(), TMergeTake::Both) {
    setObjectName("MergeWnd");
    setWindowTitle(text(SyncTexts::kMergeTitle));
    labelIntro.setObjectName("labelIntro");
    labelIntro.setWordWrap(true);
    // The copy's file name goes into the intro's %1 isolated, so its characters cannot reorder the
    // surrounding text.
    labelIntro.setText(text(SyncTexts::kMergeIntro).arg(Isolated(toQ(copyName))));

    tvDifferences.setObjectName("tvDifferences");
    tvDifferences.setRootIsDecorated(false);
    tvDifferences.setSelectionMode(QAbstractItemView::ExtendedSelection);
    tvDifferences.setHeaderLabels({text(SyncTexts::kColumnLesson), text(SyncTexts::kColumnPair),
                                   text(SyncTexts::kColumnKeep), text(SyncTexts::kColumnHere),
                                   text(SyncTexts::kColumnThere)});
    for (const TPairDifference& d : differences) {
        // A pair found only in the copy has nothing on this side, so its row shows the copy's
        // pair; every other kind shows this file's pair.
        const rWordPear& pair = d.kind == TPairDifference::OnlyThere ? d.there : d.here;
        // Rows are added in the order of differences, so a row's top-level index is also its index
        // into chosen; takeSelected relies on this.
        auto* item = new QTreeWidgetItem(&tvDifferences);
        item->setText(ColLesson, toQ(numberWithName(d.lesson, d.lessonName)));
        item->setText(ColPair, toQ(pair.word1) + QStringLiteral(" \u2013 ") + toQ(pair.word2));
        item->setText(ColHere, describe(d, true));
        item->setText(ColThere, describe(d, false));
        item->setText(ColKeep, takeText(TMergeTake::Both));
    }
    tvDifferences.header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Making the first row current lets the keyboard act on it straight away.
    if (tvDifferences.topLevelItemCount() > 0)
        tvDifferences.setCurrentItem(tvDifferences.topLevelItem(0));

    // One loop wires the three take buttons. Each lambda captures its own take by value, so a
    // click applies that take to every selected row. Turning off auto-default keeps Enter for
    // btnMerge, the default button.
    for (auto [button, name, number, take] :
         {std::tuple{&btnTakeHere, "btnTakeHere", SyncTexts::kTakeHere, TMergeTake::Here},
          std::tuple{&btnTakeThere, "btnTakeThere", SyncTexts::kTakeThere, TMergeTake::There},
          std::tuple{&btnTakeBoth, "btnTakeBoth", SyncTexts::kTakeBoth, TMergeTake::Both}}) {
        button->setObjectName(name);
        button->setText(text(number));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, take = take] { takeSelected(take); });
    }
    btnMerge.setObjectName("btnMerge");
    btnMerge.setText(text(SyncTexts::kMerge));
    btnMerge.setDefault(true);
    btnLater.setObjectName("btnLater");
    btnLater.setText(text(SyncTexts::kLater));
    btnLater.setAutoDefault(false);
    connect(&btnMerge, &QPushButton::clicked, this, &QDialog::accept);
    connect(&btnLater, &QPushButton::clicked, this, &QDialog::reject);

    auto* takeRow = new QHBoxLayout;
    takeRow->addWidget(&btnTakeHere);
    takeRow->addWidget(&btnTakeThere);
    takeRow->addWidget(&btnTakeBoth);
    takeRow->addStretch();
    takeRow->addWidget(&btnMerge);
    takeRow->addWidget(&btnLater);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(&labelIntro);
    layout->addWidget(&tvDifferences, 1);
    layout->addLayout(takeRow);
    // The size is given in font units, about 110 average characters wide and 24 lines tall, so it
    // follows the font.
    resize(fontMetrics().averageCharWidth() * 110, fontMetrics().height() * 24);
    tvDifferences.setFocus();
}

void TMergeWnd::takeSelected(TMergeTake take) {
    // ExtendedSelection allows many rows to be selected. Each row is a top-level item, so
    // indexOfTopLevelItem gives its position in chosen.
    for (QTreeWidgetItem* item : tvDifferences.selectedItems()) {
        const int row = tvDifferences.indexOfTopLevelItem(item);
        chosen[size_t(row)] = take;
        item->setText(ColKeep, takeText(take));
    }
    tvDifferences.setFocus();
}

QString TMergeWnd::text(int number) const {
    return toQ(appLangHandler->GetText(number));
}

QString TMergeWnd::describe(const TPairDifference& difference, bool here) const {
    // The side that lacks the pair gets the missing text. For the here column that is OnlyThere,
    // and for the there column it is OnlyHere.
    if (difference.kind == (here ? TPairDifference::OnlyThere : TPairDifference::OnlyHere))
        return text(SyncTexts::kPairMissing);
    const rWordPear& pair = here ? difference.here : difference.there;
    // An empty recording, or one that is a single space, shows the no-recording text. Otherwise
    // only the part after the last slash or backslash is shown: "sounds\\a\\b.wav" gives "b.wav".
    const auto recording = [this](const std::string& wave) {
        return wave.empty() || wave == " " ? text(SyncTexts::kNoRecording)
                                           : toQ(wave).section(QRegularExpression("[/\\\\]"), -1);
    };
    return text(pair.use ? SyncTexts::kPairInUse : SyncTexts::kPairNotInUse) + QStringLiteral(", ") +
           text(SyncTexts::kRecordings).arg(recording(pair.wave1), recording(pair.wave2));
}

QString TMergeWnd::takeText(TMergeTake take) const {
    const int number = take == TMergeTake::Here    ? SyncTexts::kTakeHere
                       : take == TMergeTake::There ? SyncTexts::kTakeThere
                                                   : SyncTexts::kTakeBoth;
    // The button texts are reused with every '&' removed, because a Qt button uses '&' to mark its
    // shortcut key and the column would show it literally.
    return text(number).remove('&');
}
