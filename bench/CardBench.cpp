// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing cost of the card animations, one timer step each, at 96 and 144 dpi. Every step must
// stay well inside its timer interval: a fly-in step at 80 ms, a wipe step at 40 ms and a letter
// at 50 ms (goal: at most 5 % of it). The same with a 4000 × 3000 JPEG in the card's picture
// column, once the photo has been scaled for the first time; that first scale is measured apart.

#include "CardPictures.h"
#include "GraphicOutput.h"

#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

QImage benchGround() {
    QImage ground(440, 190, QImage::Format_RGB32);
    QPainter p(&ground);
    for (int y = 0; y < 190; ++y)
        p.fillRect(0, y, 440, 1, QColor(30 + y % 40, 110, 60));
    return ground;
}

QImage benchCard(int ppi) {
    const CardSize size = CardPictureSize(ppi);
    QImage card(size.width, size.height, QImage::Format_RGB32);
    card.fill(Qt::white);
    QPainter p(&card);
    p.setPen(QPen(QColor(200, 120, 40), 3));
    p.drawRect(card.rect().adjusted(1, 1, -2, -2));
    return card;
}

struct Card {
    explicit Card(int ppi) : output(&window) {
        output.InitCardGraphics(benchGround(), benchCard(ppi), ppi);
        output.ClearCardLine(1);
        output.ClearCardLine(2);
        output.WriteCardText("the kitchen table", 1, true);
    }
    void land() {
        output.StartCardFlight();
        while (output.StepCardFlight() != kFlightLanded) {
        }
    }
    QWidget window;
    TGraphicOutput output;
};

// A photo-sized JPEG, written once per run: a gradient with a grid, so that the coder has detail
// to keep as a photo has.
QString benchPhoto() {
    static QTemporaryDir dir;
    static const QString path = [] {
        QImage photo(4000, 3000, QImage::Format_RGB32);
        QPainter p(&photo);
        QLinearGradient gradient(0, 0, 4000, 3000);
        gradient.setColorAt(0, QColor(40, 90, 160));
        gradient.setColorAt(1, QColor(230, 180, 60));
        p.fillRect(photo.rect(), gradient);
        p.setPen(QPen(QColor(20, 20, 20), 7));
        for (int x = 0; x < 4000; x += 97)
            p.drawLine(x, 0, 4000 - x, 3000);
        p.end();
        const QString file = dir.filePath("photo.jpg");
        if (!photo.save(file, "JPEG", 90))
            std::abort();
        return file;
    }();
    return path;
}

// A card with the photo in its picture column, shown through the cache as the exercise shows it.
struct PhotoCard : Card {
    explicit PhotoCard(int ppi) : Card(ppi) {
        output.ReserveCardPicture(true);
        show();
    }
    void show() { output.ShowCardPicture(pictures.Fitted(benchPhoto(), output.CardPictureBox()), QString()); }
    TCardPictures pictures;
};

const char* const kAnswer = "der K\xC3\xBC"
                            "chentisch mit vier Beinen und einer Schublade";

// The average step of whole fly-ins of a card of the kind, from the card growing up to the landing.
template <class CardKind>
void flyInSteps(benchmark::State& state) {
    CardKind card(int(state.range(0)));
    card.output.StartCardFlight();
    for (auto _ : state) {
        if (card.output.StepCardFlight() == kFlightLanded) {
            state.PauseTiming();
            card.output.ResetCard();
            card.output.StartCardFlight();
            state.ResumeTiming();
        }
    }
}

// The heaviest step: the last growing step stretches the whole card picture.
template <class CardKind>
void lastGrowSteps(benchmark::State& state) {
    CardKind card(int(state.range(0)));
    card.output.StartCardFlight();
    int steps = 1;
    while (card.output.StepCardFlight() != kFlightLanded)
        ++steps;
    for (auto _ : state) {
        state.PauseTiming();
        card.output.ResetCard();
        card.output.StartCardFlight();
        for (int i = 0; i < steps - 2; ++i)
            card.output.StepCardFlight();
        state.ResumeTiming();
        card.output.StepCardFlight();
    }
}

// One wipe step over the landed card.
template <class CardKind>
void wipeSteps(benchmark::State& state) {
    CardKind card(int(state.range(0)));
    card.land();
    for (auto _ : state) {
        if (card.output.StepWipe(false)) {
            state.PauseTiming();
            card.land();
            state.ResumeTiming();
        }
    }
}

void BM_FlyInStep(benchmark::State& state) { flyInSteps<Card>(state); }
BENCHMARK(BM_FlyInStep)->Arg(96)->Arg(144)->Unit(benchmark::kMicrosecond);

void BM_FlyInLastGrowStep(benchmark::State& state) { lastGrowSteps<Card>(state); }
BENCHMARK(BM_FlyInLastGrowStep)->Arg(96)->Arg(144)->Unit(benchmark::kMicrosecond);

// A wipe of 180 cells.
void BM_WipeStep(benchmark::State& state) { wipeSteps<Card>(state); }
BENCHMARK(BM_WipeStep)->Arg(96)->Arg(144)->Unit(benchmark::kMicrosecond);

// One letter of the answer on the landed card, shown on the ground at once.
void BM_Letter(benchmark::State& state) {
    Card card(int(state.range(0)));
    card.land();
    for (auto _ : state) {
        if (card.output.WriteCardText(kAnswer, 2, false)) {
            state.PauseTiming();
            card.output.ClearCardLine(2);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_Letter)->Arg(96)->Arg(144)->Unit(benchmark::kMicrosecond);

// The first showing of the photo: read, decoded at a reduced size and scaled to the column.
void BM_PhotoFirstScale(benchmark::State& state) {
    PhotoCard card(int(state.range(0)));
    const QSize box = card.output.CardPictureBox();
    for (auto _ : state)
        benchmark::DoNotOptimize(TCardPictures::ReadFitted(benchPhoto(), box));
}
// The image reader and the smooth scaling may share the work out to threads: the CPU time is
// the whole process's.
BENCHMARK(BM_PhotoFirstScale)->Arg(96)->Arg(144)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// Every later showing: the scaled copy from the cache drawn into the column (each new card).
void BM_PhotoShowing(benchmark::State& state) {
    PhotoCard card(int(state.range(0)));
    for (auto _ : state)
        card.show();
    if (card.pictures.Reads() != 1)
        state.SkipWithError("the photo was read again");
}
BENCHMARK(BM_PhotoShowing)->Arg(96)->Arg(144)->Unit(benchmark::kMicrosecond);

// The same steps with the photo on the card.
void BM_FlyInStepWithPhoto(benchmark::State& state) { flyInSteps<PhotoCard>(state); }
BENCHMARK(BM_FlyInStepWithPhoto)->Arg(96)->Arg(144)->Unit(benchmark::kMicrosecond);

void BM_FlyInLastGrowStepWithPhoto(benchmark::State& state) { lastGrowSteps<PhotoCard>(state); }
BENCHMARK(BM_FlyInLastGrowStepWithPhoto)->Arg(96)->Arg(144)->Unit(benchmark::kMicrosecond);

void BM_WipeStepWithPhoto(benchmark::State& state) { wipeSteps<PhotoCard>(state); }
BENCHMARK(BM_WipeStepWithPhoto)->Arg(96)->Arg(144)->Unit(benchmark::kMicrosecond);

} // namespace
