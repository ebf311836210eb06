// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The interface texts about the pictures of pairs, by number in the text database: the card's
// note, the setting, and the lesson editor's picture controls.

namespace PictureTexts {
// Shown in the picture's place on the card when its file cannot be shown; %1 is the file's name.
inline constexpr int kNotShown = 315;
// The setting that shows the picture with the answer, and its hint.
inline constexpr int kWithAnswer = 316;
inline constexpr int kWithAnswerHint = 317;
// The lesson editor: the group of a pair's pictures, the side labels, its buttons and their hints.
inline constexpr int kGroup = 318;
inline constexpr int kAdd = 319;
inline constexpr int kAddHint = 320;
inline constexpr int kPaste = 321;
inline constexpr int kPasteHint = 322;
inline constexpr int kRemove = 323;
inline constexpr int kRemoveHint = 324;
// The file dialog's caption and its filter of picture files.
inline constexpr int kChooseCaption = 325;
inline constexpr int kFilter = 326;
// Messages: no picture on the clipboard; the picture could not be stored (%1 the file); the
// language file has not been saved yet, so the pictures have no folder.
inline constexpr int kNoClipboardPicture = 327;
inline constexpr int kNotStored = 328;
inline constexpr int kNoFolderYet = 329;
// The column of the pair list that marks a pair with a picture, and the preview's empty text.
inline constexpr int kColumn = 330;
inline constexpr int kNoPicture = 331;
} // namespace PictureTexts
