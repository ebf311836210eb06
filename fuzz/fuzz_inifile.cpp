// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file: arbitrary text read through every load of the settings object, then
// saved and read again.
#include "AppIniFile.h"
#include "Errors.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    writeScratchFile("Lexarium.Ini", data, size);
    TAppIniFile ini(fuzzScratchDir(), nullptr);
    if (!ini.iniFound)
        return 0;
    ini.LoadExerciseSettings();
    ini.LoadGeneralProperties();
    ini.IsAvailableUnit(1);
    try {
        ini.SaveGeneralProperties();
        ini.SaveExerciseSettings();
        ini.SaveLanguage();
    } catch (const EIniFileException&) {
        return 0;
    }
    TAppIniFile again(fuzzScratchDir(), nullptr);
    again.LoadExerciseSettings();
    again.LoadGeneralProperties();
    return 0;
}
