#pragma once
// Writes the fuzzer's bytes into a file that the program's own loaders then read, so the
// targets exercise the same path as a file on disk, and loads language files as the program does.

#include "Errors.h"
#include "LangFHandler.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

inline std::string fuzzScratchDir() {
    static const std::string dir = [] {
        // Memory-backed when the machine has it: the settings saves flush to disk every run.
        struct stat st {};
        const std::string base = ::stat("/dev/shm", &st) == 0 ? "/dev/shm" : "/tmp";
        std::string d = base + "/lexarium-fuzz-" + std::to_string(::getpid());
        ::mkdir(d.c_str(), 0700);
        return d;
    }();
    return dir;
}

inline std::string writeScratchFile(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = fuzzScratchDir() + "/" + name;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size > 0)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}

// Loads a language file into the handler; false when the program refuses the file, whether the
// load says so or a number in it is no integer.
inline bool loadsLanguageFile(TLangFHandler& handler, const std::string& path) {
    try {
        return handler.load(path);
    } catch (const EConvertError&) {
        return false;
    }
}
