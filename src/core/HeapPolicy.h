// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the process's heap gives freed memory back to the system.

// Keeps freed memory in the heap for the next use instead of handing it back to the system
// after every large release. A language file of a few hundred thousand pairs needs buffers of
// its own size at each load and save; handed back and faulted in anew each time, they cost more
// than the work done in them. Call once at the start of the process. True when the heap took
// the settings; false on a C library that has no such settings.
bool KeepFreedHeapForReuse();

#include <cstddef>

// Asks the system to back the whole huge pages (2 MB) that lie within the memory with huge pages
// when it first touches them; does nothing for memory smaller than a few of them. For tables of
// tens of megabytes read or written all over: in small pages, every access to another page
// costs a walk of the page tables (and far more on a virtual machine, where each page is a
// trip to the host).
void PreferHugePages(const void* data, size_t size);
