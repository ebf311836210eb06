// SPDX-License-Identifier: GPL-3.0-or-later
// Checking a typed answer and drawing its diff on the card: goal at most 1 ms for a phrase of 40
// graphemes, with every option on (the slowest way: each character is folded and stripped).
#include "AnswerCheck.h"
#include "PracticeDiffView.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

// 40 graphemes with accents, a combining sequence and punctuation; the typed one has three slips.
const char kExpected[] = "¿Dónde está la estación de ferrocarril, señora?";
const char kTyped[] = "Donde esta la estacion de ferocarril senora";

void CheckAnswer(benchmark::State& state) {
    const TAnswerOptions options{.ignoreCase = true, .ignoreAccents = true, .ignorePunctuation = true};
    for (auto _ : state)
        benchmark::DoNotOptimize(AnswerCheck::Check(kExpected, kTyped, options, 3.0));
}
BENCHMARK(CheckAnswer)->Unit(benchmark::kMicrosecond);

void CheckAnswerAndDrawDiff(benchmark::State& state) {
    const TAnswerOptions options{};
    QImage card(435, 210, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        const TAnswerResult result = AnswerCheck::Check(kExpected, kTyped, options, 3.0);
        card.fill(Qt::white);
        QPainter painter(&card);
        PracticeDiffView::Paint(painter, card.rect(), result, QApplication::font());
    }
}
BENCHMARK(CheckAnswerAndDrawDiff)->Unit(benchmark::kMicrosecond);

} // namespace
