/*
 * Saves the finished picture through the platform's save dialog: proposes a time-stamped file
 * name, picks the format from the chosen extension, encodes PNG or JPEG from the BMP (a BMP is
 * written as it is) and writes the file whole, telling the user of any failure in a message box.
 * The two entry points differ only in what follows a successful save.
 */
#include "output/save.h"

#include <cstdio>

#include "annotation/mosaic.h"
#include "annotation/undo_history.h"
#include "output/encoders.h"
#include "state/globals.h"
#include "ui/platform.h"

namespace {

// Only ASCII letters change; the bytes of UTF-8 sequences lie outside 'A'..'Z' and stay as they
// are.
std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string reasonFor(const WriteResult& result) {
  switch (result.error) {
    case WriteError::None: return "";
    case WriteError::NoFolder: return "文件夹不存在";
    case WriteError::NotAFolder: return "路径中有一段不是文件夹";
    case WriteError::NameTooLong: return "文件名太长";
    case WriteError::BadName: return "文件名中有不允许的字符";
    case WriteError::NoPermission: return "没有写入的权限";
    case WriteError::ReadOnly: return "文件夹只读";
    case WriteError::DiskFull: return "磁盘空间不足";
    case WriteError::InUse: return "文件正被别的程序使用";
    case WriteError::IsAFolder: return "已有同名的文件夹";
    case WriteError::LinkLoop: return "符号链接太多，或绕成了圈";
    // An Other error without the system's words still gets a fixed text, so the message never ends
    // in an empty reason.
    case WriteError::Other: return result.systemText.empty() ? "未知的错误" : result.systemText;
  }
  // Reached only for a value outside the enumerators.
  return result.systemText;
}

void tellFailure(const std::string& path, const std::string& reason) {
  platform().messageBox("无法保存“" + path + "”：" + reason + "。", kSaveFailedTitle, MessageIcon::Warning);
}

}  // namespace

std::string proposedFileName(const std::tm& t) {
  char text[128];
  int n = std::snprintf(text, sizeof text, "%s%d年%d月%d日", kFileNamePrefix, t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
  const size_t room = sizeof text - static_cast<size_t>(n);
  // The time is cut after its last non-zero field: 9:30:00 adds hours and minutes, 9:00:00 only
  // the hour, and midnight nothing.
  if (t.tm_sec != 0) std::snprintf(text + n, room, "%d时%d分%d秒", t.tm_hour, t.tm_min, t.tm_sec);
  else if (t.tm_min != 0) std::snprintf(text + n, room, "%d时%d分", t.tm_hour, t.tm_min);
  else if (t.tm_hour != 0) std::snprintf(text + n, room, "%d时", t.tm_hour);
  return text;
}

FileFormat fileFormatOf(const std::string& path) {
  const size_t dot = path.rfind('.');
  // Without a dot the whole path is taken as the extension; the comparison ignores ASCII case, so
  // .JPG and .Jpeg both give Jpeg.
  const std::string extension = lower(dot == std::string::npos ? path : path.substr(dot + 1));
  if (extension == "bmp") return FileFormat::Bmp;
  if (extension == "png") return FileFormat::Png;
  if (extension == "jpg" || extension == "jpeg") return FileFormat::Jpeg;
  return FileFormat::Unknown;
}

std::string writeFileWhole(const std::string& path, std::span<const uint8_t> bytes, TemporaryFile temporary) {
  const WriteResult result = writeWholeFile(path, bytes, temporary);
  return result.error == WriteError::None ? "" : reasonFor(result);
}

std::vector<uint8_t> encodeAs(FileFormat format, const PictureBytes& bmp) {
  switch (format) {
    case FileFormat::Bmp: return bmp.toVector();
    case FileFormat::Png: return encodePng(bmp);
    case FileFormat::Jpeg: return encodeJpeg(bmp);
    // An empty result is reported by savePictureWithDialog as a picture that cannot be encoded.
    default: return {};
  }
}

SaveOutcome savePictureWithDialog(const PictureBytes& bmp) {
  const std::time_t now = std::time(nullptr);
  // std::localtime's answer is shared by its callers; the UI thread is the only one.
  std::tm local{};
  if (const std::tm* shared = std::localtime(&now)) local = *shared;
  const SaveDialogSettings settings{kSaveDialogTitle, platform().desktopFolder(), proposedFileName(local),
                                    {"BMP文件(*.bmp)", "JPG文件(*.jpg)", "PNG文件(*.png)"}, "bmp"};
  const std::optional<std::string> path = platform().saveFileDialog(settings);
  if (!path) return SaveOutcome::Cancelled;
  const FileFormat format = fileFormatOf(*path);
  if (format == FileFormat::Unknown) {
    tellFailure(*path, "扩展名须是 .bmp、.png 或 .jpg");
    return SaveOutcome::Failed;
  }
  // The BMP is written as it is; the others are encoded first, without the mosaic's decoded
  // image beside them (a stroke after a failed save loads it again).
  std::vector<uint8_t> encoded;
  if (format != FileFormat::Bmp) {
    releaseMosaicImage();
    encoded = encodeAs(format, bmp);
  }
  // The BMP's span points into bmp itself, which stays alive through the write.
  const std::span<const uint8_t> bytes = format == FileFormat::Bmp ? bmp.bytes() : std::span<const uint8_t>(encoded);
  if (bytes.empty()) {
    tellFailure(*path, "图片无法编码");
    return SaveOutcome::Failed;
  }
  const std::string reason = writeFileWhole(*path, bytes);
  if (!reason.empty()) {
    tellFailure(*path, reason);
    return SaveOutcome::Failed;
  }
  return SaveOutcome::Saved;
}

void saveSelectionPicture() {
  // Only a successful save closes the capture window; a cancel or failure leaves it open for
  // another try.
  if (savePictureWithDialog(newestSnapshot(undoHistory)) == SaveOutcome::Saved) platform().closeCaptureWindow();
}

void saveReferencePicture() {
  // After a successful save the program quits with status 0.
  if (savePictureWithDialog(newestSnapshot(undoHistory)) == SaveOutcome::Saved) platform().quit(0);
}
