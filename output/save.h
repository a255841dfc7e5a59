// Saving the finished picture: the save dialog with a dated name on the desktop, the format by
// the chosen name's extension, and a file that is written whole or not at all.
//
// Only a written file ends the program. A file that cannot be written, or a name whose
// extension is none of the formats, is explained in a message box and the editor stays as it
// was, so the user can try again; a cancelled dialog changes nothing.
#pragma once

#include <cstdint>
#include <ctime>
#include <span>
#include <string>

#include "output/file_writing.h"
#include "ui/picture.h"

inline constexpr const char* kSaveDialogTitle = "另存为";
inline constexpr const char* kSaveFailedTitle = "保存失败";
inline constexpr const char* kFileNamePrefix = "orveX-";

enum class FileFormat { Unknown, Bmp, Png, Jpeg };

// "orveX-" and the local date and time, seconds, minutes and the hour left out from the right
// while they are 0: orveX-2026年12月11日17时8分38秒, orveX-2026年3月5日9时30分, orveX-2026年1月1日.
std::string proposedFileName(const std::tm& local);
// By the text after the path's last dot (the whole path when it has none), in lower case:
// bmp, png, jpg or jpeg.
FileFormat fileFormatOf(const std::string& path);

// Writes bytes as the file at path, whole or not at all (output/file_writing.h). Returns "" on
// success, else why it failed, for the user.
std::string writeFileWhole(const std::string& path, std::span<const uint8_t> bytes,
                           TemporaryFile temporary = TemporaryFile::Unnamed);

// The picture's bytes in the format; empty when it cannot be encoded.
std::vector<uint8_t> encodeAs(FileFormat format, const PictureBytes& bmp);

enum class SaveOutcome { Cancelled, Failed, Saved };
// The dialog, then the picture written in the chosen format; a failure is shown to the user.
// Ends nothing: the callers decide what a saved picture means.
SaveOutcome savePictureWithDialog(const PictureBytes& bmp);

// The toolbar's save: the newest snapshot of the undo history. Its caller has entered the
// editing (the history holds the picture) and dropped an unconfirmed text. Closes the capture
// window once the file is written, which ends the program.
void saveSelectionPicture();
// The reference window's save: the same picture and dialog; a written file ends the program
// at once.
void saveReferencePicture();
