#pragma once
// The pictures of a measure live in the folder "Bilder" under the data folder as "KQIMG_" + number + ".jpg".
// Operation records hold only the file name; a name read from a record is outside input, so it is resolved
// strictly inside the picture folder: anything that could lead elsewhere (a path separator, "..", a drive
// letter) is refused and logged as an error.

#include <QString>

namespace kw {

// DatenDir + "Bilder" (no trailing separator).
QString pictureFolder();

// The full path of a stored picture name, or an empty text when the name is empty or refused.
QString resolvePictureName(const QString& name);
// True when the name is a plain file name that may be resolved inside the picture folder.
bool isSafePictureName(const QString& name);

// The greatest number of the "KQIMG_<number>.jpg" files in a folder (0 when there is none). Names whose
// number part is not a number are not ours and are passed over.
int highestPictureNumber(const QString& folder);
// "KQIMG_" + number with at least four digits + ".jpg".
QString pictureFileName(int number);

// Copies a chosen picture into the picture folder under the next free number (creating the folder when
// needed) and returns the new file name without folder; an empty text when nothing could be stored
// (logged as "Bilder Speichern " + the reason).
QString storePicture(const QString& sourcePath);

} // namespace kw
