#pragma once

#include <QString>

#include "model/VcdTypesAndConsts.h"

// The volume label of a disc. A label the user typed is never replaced: only an empty label
// or one of the two default labels is, and only when the authoring setting "Use the first
// sequence added to fill in the Volume Label" (FillVolumeLabel) asks for it. The labels made
// here are ISO 9660 d-characters (A-Z, 0-9 and "_"), which the image builder takes without a
// warning.
namespace VolumeLabel {

// "SUPER_VIDEOCD" for an SVCD, "VIDEOCD" for the VCD types.
QString DefaultFor(VideoCdType type);
// Whether a label is empty or one of the two default labels (ignoring case).
bool IsDefault(const QString& label);
// The label as d-characters: accents dropped, upper case, every other character "_", at most
// 32 characters.
QString ToDCharacters(const QString& label);
// The label once the list holds its first item: with FillVolumeLabel on and a default label,
// the first 20 characters of the item's file name without extension, as d-characters;
// otherwise the label as it stands.
QString AfterFirstItem(const QString& current, const QString& fileName, bool fillVolumeLabel);
// The label once the list is emptied: the type's default label with FillVolumeLabel on,
// otherwise the label as it stands.
QString AfterListEmptied(const QString& current, VideoCdType type, bool fillVolumeLabel);
// The label after a change of disc type: a default label follows the type; any other label
// stays.
QString AfterTypeChange(const QString& current, VideoCdType type);

}  // namespace VolumeLabel
