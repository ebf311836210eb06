// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the program does with the conflict copies beside a language file as it opens the file:
// the copies of its review log are folded into the log (said once), and each copy of the file
// itself is offered in the merge window. A copy the learner puts off stays where it is and is
// offered again at the next opening; its reviews are read with the log all the while.

#include "AppLangHandl.h"

#include <QWidget>
#include <string>

namespace SyncOnOpen {

// Takes in the copies beside the language file; true when the file or its log changed.
bool TakeInConflictCopies(QWidget* owner, const TAppLangHandler* texts, const std::string& langFilePath);

} // namespace SyncOnOpen
