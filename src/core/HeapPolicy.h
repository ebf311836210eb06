// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the process's heap gives freed memory back to the system.

// Keeps freed memory in the heap for the next use instead of handing it back to the system
// after every large release. A language file of a few hundred thousand pairs needs buffers of
// its own size at each load and save; handed back and faulted in anew each time, they cost more
// than the work done in them. Call once at the start of the process. True when the heap took
// the settings; false on a C library that has no such settings.
bool KeepFreedHeapForReuse();
