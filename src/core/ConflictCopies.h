// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The copies that file-sync tools leave beside a file when two machines changed it before they
// could be brought in step: the tool keeps one version under the file's name and the other
// under a name of its own making, beside it. For "Words.lang" these are
//   Words.sync-conflict-20261216-053012-ABCDEF1.lang          (Syncthing)
//   Words (conflicted copy 2026-12-16 053012).lang            (Nextcloud, ownCloud)
//   Words (Anna's conflicted copy 2026-12-16).lang            (Dropbox, perhaps with " (1)")
//   Words.conflict….lang, Words (conflict…).lang              (others)
// The review log is read with its copies as one log, and a language file offers its copies for
// merging, so that nothing either machine recorded is left behind. Standard library only: the
// log's reader, low in the layers, needs them as much as the windows do.

#include <string>
#include <vector>

namespace ConflictCopies {

// Whether a file name (without folder) is a conflict copy of the file named original (without
// folder).
bool IsCopyOf(const std::string& name, const std::string& original);

// The conflict copies beside the file, as full paths in the order of their names; none when the
// folder cannot be read. Folders and the file itself are never among them.
std::vector<std::string> Of(const std::string& path);

// Moves a copy whose content has been taken in into the folder "merged" beside it (made when
// missing), under its own name or, when that is taken there, with " (2)", " (3)" … before its
// extension. Never deletes: a copy is only ever renamed. False when it could not be moved; it
// then stays where it was.
bool MoveToMerged(const std::string& copyPath);

} // namespace ConflictCopies
