// Files written whole on Windows: the bytes go into a new file of our own in the target's folder,
// opened for write-through and, while they are written, marked for deletion, so that a program
// that dies halfway leaves nothing; then the mark is taken off and the file replaces the target
// (ReplaceFileW, which keeps the replaced file's attributes and security) or takes the new name
// (MoveFileExW). Paths are UTF-16 at every call.
#include "output/file_writing.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>

#include "platform/win32/wide_text.h"

namespace {

std::string systemText(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring words(text ? text : L"", length);
  if (text) LocalFree(text);
  // The caller ends the sentence itself.
  while (!words.empty() && (words.back() == L'\r' || words.back() == L'\n' || words.back() == L'.' || words.back() == L' '))
    words.pop_back();
  if (words.empty()) return "Windows error " + std::to_string(error);
  return narrow(words);
}

// The folder part of a path, with its last separator ("" for a bare name, which is in the
// working folder).
std::wstring folderOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

bool isFolder(DWORD attributes) { return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY); }

// A folder that cannot be found may be a file; the system says only that the path was not found.
WriteResult resultFor(DWORD error, const std::wstring& folder) {
  switch (error) {
    case ERROR_SUCCESS: return {};
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: {
      std::wstring parent = folder;
      while (!parent.empty() && (parent.back() == L'\\' || parent.back() == L'/')) parent.pop_back();
      const DWORD attributes = parent.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(parent.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && !isFolder(attributes)) return {WriteError::NotAFolder, ""};
      return {WriteError::NoFolder, ""};
    }
    case ERROR_DIRECTORY: return {WriteError::NotAFolder, ""};
    case ERROR_FILENAME_EXCED_RANGE: return {WriteError::NameTooLong, ""};
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME: return {WriteError::BadName, ""};
    case ERROR_ACCESS_DENIED: return {WriteError::NoPermission, ""};
    case ERROR_WRITE_PROTECT: return {WriteError::ReadOnly, ""};
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return {WriteError::DiskFull, ""};
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return {WriteError::InUse, ""};
    case ERROR_CANT_RESOLVE_FILENAME: return {WriteError::LinkLoop, ""};
    default: return {WriteError::Other, systemText(error)};
  }
}

// A link stays a link: the file at the end of its chain is written. A link that leads nowhere
// is replaced as a file would be, as Windows cannot say where it would lead.
std::wstring linkTarget(const std::wstring& path, DWORD attributes) {
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return path;
  const HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return path;
  std::wstring final(MAX_PATH, L'\0');
  DWORD length = GetFinalPathNameByHandleW(file, final.data(), static_cast<DWORD>(final.size()), FILE_NAME_NORMALIZED);
  if (length >= final.size()) {
    final.resize(length + 1);
    length = GetFinalPathNameByHandleW(file, final.data(), static_cast<DWORD>(final.size()), FILE_NAME_NORMALIZED);
  }
  CloseHandle(file);
  if (length == 0 || length >= final.size()) return path;
  final.resize(length);
  return final;
}

// No file system of Windows takes a name longer than this; saying so plainly beats the
// system's answer, which for such a name is often that the path was not found.
constexpr size_t kLongestName = 255;

bool hasOverlongName(const std::wstring& path) {
  size_t start = 0;
  while (start <= path.size()) {
    const size_t end = std::min(path.find_first_of(L"\\/", start), path.size());
    if (end - start > kLongestName) return true;
    start = end + 1;
  }
  return false;
}

// Whether the target can be replaced: another program holding it open without letting others
// delete it, or a read-only file, would make the replacement fail only after every byte is
// written, and some versions of ReplaceFileW leave a file of their own behind when it does.
DWORD replaceableError(const std::wstring& target) {
  const HANDLE file = CreateFileW(target.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError();
  CloseHandle(file);
  return ERROR_SUCCESS;
}

// While it is marked, the file goes when its handle is closed, by us or by the system for a
// program that died. False where the file system cannot mark files.
bool markForDeletion(HANDLE file, bool marked) {
  FILE_DISPOSITION_INFO info{static_cast<BOOLEAN>(marked)};
  return SetFileInformationByHandle(file, FileDispositionInfo, &info, sizeof info) != 0;
}

// A new file of our own in the folder: short, so a target name near the length limit does not
// fail here first. Returns the handle, or INVALID_HANDLE_VALUE with the error in `error`.
HANDLE createTemporary(const std::wstring& folder, std::wstring& name, DWORD& error) {
  unsigned long long bits = GetTickCount64() ^ static_cast<unsigned long long>(GetCurrentProcessId()) << 32;
  for (int attempt = 0; attempt < 100; ++attempt) {
    wchar_t leaf[32];
    std::swprintf(leaf, 32, L".orvex-%012llx.tmp", (bits + static_cast<unsigned long long>(attempt) * 0x9E3779B97F4Aull) & 0xFFFFFFFFFFFFull);
    name = folder + leaf;
    const HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
    error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
  }
  name.clear();
  return INVALID_HANDLE_VALUE;
}

// Every byte written and on the disk. Returns ERROR_SUCCESS or the error.
DWORD fill(HANDLE file, std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr)) return GetLastError();
    if (written == 0) return ERROR_WRITE_FAULT;
    done += written;
  }
  return FlushFileBuffers(file) ? ERROR_SUCCESS : GetLastError();
}

// The complete temporary takes the target's place.
DWORD putInPlace(const std::wstring& temporary, const std::wstring& target, bool replaces) {
  if (replaces && ReplaceFileW(target.c_str(), temporary.c_str(), nullptr,
                               REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr))
    return ERROR_SUCCESS;
  const DWORD replaceError = replaces ? GetLastError() : ERROR_FILE_NOT_FOUND;
  // Only a target that went away meanwhile is left to a plain move.
  if (replaceError != ERROR_FILE_NOT_FOUND) return replaceError;
  if (MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return ERROR_SUCCESS;
  return GetLastError();
}

}  // namespace

WriteResult writeWholeFile(const std::string& path, std::span<const uint8_t> bytes, TemporaryFile temporary) {
  std::wstring target = widen(path);
  if (target.empty()) return {WriteError::BadName, ""};
  if (hasOverlongName(target)) return {WriteError::NameTooLong, ""};
  DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES && GetLastError() != ERROR_FILE_NOT_FOUND)
    return resultFor(GetLastError(), folderOf(target));
  target = linkTarget(target, attributes);
  attributes = GetFileAttributesW(target.c_str());
  if (isFolder(attributes)) return {WriteError::IsAFolder, ""};
  const std::wstring folder = folderOf(target);
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (const DWORD error = replaceableError(target); error != ERROR_SUCCESS) return resultFor(error, folder);
  }

  std::wstring name;
  DWORD error = ERROR_SUCCESS;
  const HANDLE file = createTemporary(folder, name, error);
  if (file == INVALID_HANDLE_VALUE) return resultFor(error, folder);
  const bool marked = temporary == TemporaryFile::Unnamed && markForDeletion(file, true);
  error = fill(file, bytes);
  if (marked && !markForDeletion(file, false) && error == ERROR_SUCCESS) error = GetLastError();
  CloseHandle(file);  // a file still marked goes with its handle
  if (error == ERROR_SUCCESS) error = putInPlace(name, target, attributes != INVALID_FILE_ATTRIBUTES);
  if (error != ERROR_SUCCESS) DeleteFileW(name.c_str());
  return resultFor(error, folder);
}
