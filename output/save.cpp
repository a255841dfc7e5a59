#include "output/save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "annotation/undo_history.h"
#include "output/encoders.h"
#include "state/globals.h"
#include "ui/platform.h"

namespace {

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string reasonFor(int error) {
  switch (error) {
    case ENOENT: return "文件夹不存在";
    case ENOTDIR: return "路径中有一段不是文件夹";
    case ENAMETOOLONG: return "文件名太长";
    case EACCES:
    case EPERM: return "没有写入的权限";
    case EROFS: return "文件夹只读";
    case ENOSPC:
    case EDQUOT: return "磁盘空间不足";
    case EISDIR: return "已有同名的文件夹";
    default: return std::strerror(error);
  }
}

void tellFailure(const std::string& path, const std::string& reason) {
  platform().messageBox("无法保存“" + path + "”：" + reason + "。", kSaveFailedTitle, MessageIcon::Warning);
}

// Writes everything, retrying after partial writes and interruptions.
bool writeAll(int fd, std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string proposedFileName(const std::tm& t) {
  char text[128];
  int n = std::snprintf(text, sizeof text, "%s%d年%d月%d日", kFileNamePrefix, t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
  const size_t room = sizeof text - static_cast<size_t>(n);
  if (t.tm_sec != 0) std::snprintf(text + n, room, "%d时%d分%d秒", t.tm_hour, t.tm_min, t.tm_sec);
  else if (t.tm_min != 0) std::snprintf(text + n, room, "%d时%d分", t.tm_hour, t.tm_min);
  else if (t.tm_hour != 0) std::snprintf(text + n, room, "%d时", t.tm_hour);
  return text;
}

FileFormat fileFormatOf(const std::string& path) {
  const size_t dot = path.rfind('.');
  const std::string extension = lower(dot == std::string::npos ? path : path.substr(dot + 1));
  if (extension == "bmp") return FileFormat::Bmp;
  if (extension == "png") return FileFormat::Png;
  if (extension == "jpg" || extension == "jpeg") return FileFormat::Jpeg;
  return FileFormat::Unknown;
}

std::string writeFileWhole(const std::string& path, std::span<const uint8_t> bytes) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  // A short name of our own, so a target name near the length limit does not fail here first.
  std::string temporary = folder + "/.orvex-XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return reasonFor(errno);
  // mkstemp makes the file private; a saved picture gets the permissions of any new file.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  int error = 0;
  if (!writeAll(fd, bytes) || ::fchmod(fd, 0666 & ~mask) != 0 || ::fsync(fd) != 0) error = errno ? errno : EIO;
  if (::close(fd) != 0 && !error) error = errno;
  if (!error && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error) {
    ::unlink(temporary.c_str());
    return reasonFor(error);
  }
  // The rename itself reaches the disk with the folder.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return "";
}

std::vector<uint8_t> encodeAs(FileFormat format, const PictureBytes& bmp) {
  switch (format) {
    case FileFormat::Bmp: return bmp.toVector();
    case FileFormat::Png: return encodePng(bmp);
    case FileFormat::Jpeg: return encodeJpeg(bmp);
    default: return {};
  }
}

SaveOutcome savePictureWithDialog(const PictureBytes& bmp) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const SaveDialogSettings settings{kSaveDialogTitle, platform().desktopFolder(), proposedFileName(local),
                                    {"BMP文件(*.bmp)", "JPG文件(*.jpg)", "PNG文件(*.png)"}, "bmp"};
  const std::optional<std::string> path = platform().saveFileDialog(settings);
  if (!path) return SaveOutcome::Cancelled;
  const FileFormat format = fileFormatOf(*path);
  if (format == FileFormat::Unknown) {
    tellFailure(*path, "扩展名须是 .bmp、.png 或 .jpg");
    return SaveOutcome::Failed;
  }
  // The BMP is written as it is; the others are encoded first.
  std::vector<uint8_t> encoded;
  if (format != FileFormat::Bmp) encoded = encodeAs(format, bmp);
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
  if (savePictureWithDialog(newestSnapshot(undoHistory)) == SaveOutcome::Saved) platform().closeCaptureWindow();
}

void saveReferencePicture() {
  if (savePictureWithDialog(newestSnapshot(undoHistory)) == SaveOutcome::Saved) platform().quit(0);
}
