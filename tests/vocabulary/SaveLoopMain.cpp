// SPDX-License-Identifier: GPL-3.0-or-later
// The process the kill test interrupts: it loads a language file and saves it again and again
// until it is killed, switching the use flag of the first pair before every save, so that the
// file on disk alternates between two complete contents.
//
//   lex_save_loop <language file>
//
// Once the first save is complete it writes one byte to standard output, so the test knows the
// loop is running. It ends by itself only when the file cannot be loaded or a save fails.
#include "LangFHandler.h"

#include <unistd.h>

#include <cstdio>
#include <exception>

namespace {

TWordPear* firstPair(const TLangFHandler& h) {
    for (uint32_t n = 0; n < h.lessonSlotCount(); ++n)
        if (const TLesson* lesson = h.getLesson(n))
            for (uint32_t slot = 0; slot < lesson->slotCount(); ++slot)
                if (TWordPear* pair = lesson->getPair(slot))
                    return pair;
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: lex_save_loop <language file>\n", stderr);
        return 2;
    }
    const std::string file = argv[1];
    TLangFHandler h;
    try {
        if (!h.load(file)) {
            std::fprintf(stderr, "lex_save_loop: %s does not load\n", file.c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lex_save_loop: %s: %s\n", file.c_str(), e.what());
        return 1;
    }
    TWordPear* pair = firstPair(h);
    if (pair == nullptr) {
        std::fprintf(stderr, "lex_save_loop: %s holds no pair\n", file.c_str());
        return 1;
    }
    bool running = false;
    for (;;) {
        pair->use = !pair->use;
        if (!h.save(file)) {
            std::fprintf(stderr, "lex_save_loop: saving %s failed\n", file.c_str());
            return 1;
        }
        if (!running) {
            running = true;
            if (::write(STDOUT_FILENO, "s", 1) != 1)
                return 1;
        }
    }
}
