// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tests that really play sound run through with-pulse.sh, which starts a private PulseAudio
// server with a null sink and sets LEX_PULSE_NULL_SINK; elsewhere they skip rather than sound
// through real speakers.

#include <QMediaDevices>
#include <string>

// Why there is no null-sink sound server to play into; empty when there is one.
inline std::string missingNullSink() {
    if (qEnvironmentVariableIsEmpty("LEX_PULSE_NULL_SINK"))
        return "needs the null-sink sound server of with-pulse.sh";
    if (QMediaDevices::audioOutputs().isEmpty())
        return "the sound server shows no audio output";
    return {};
}
