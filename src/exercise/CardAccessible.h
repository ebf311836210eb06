// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The painted card as screen readers see it: a text of two lines, the presented word and, once
// revealed, the answer, each marked with its language so that a reader speaks it in the right
// voice. The card's pixels hold no text a reader could find, so its surface gets an accessible
// interface of its own.

// Makes Qt create the card's interface for every card surface. Installing twice does nothing.
void InstallCardAccessibility();
