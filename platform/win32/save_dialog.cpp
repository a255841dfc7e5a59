// The save-file dialog and the folder it proposes.
#include "platform/win32/save_dialog.h"

#include <windows.h>
// The known folders' ids are defined here rather than taken from MinGW's static uuid library.
#include <initguid.h>
#include <knownfolders.h>
#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>

#include "platform/win32/services.h"
#include "platform/win32/wide_text.h"

namespace {

// Wide characters: the longest path Windows takes, so that a deep folder or a long name never
// makes the dialog fail with a buffer too small.
constexpr DWORD kPathCapacity = 32768;

std::wstring windowsPath(std::string_view path) {
  std::wstring wide = widen(path);
  std::replace(wide.begin(), wide.end(), L'/', L'\\');
  return wide;
}

// "*.jpg *.png" or "*.jpg;*.png" as the dialog wants it: "*.jpg;*.png".
std::string patternList(const std::string& inside) {
  std::string out;
  size_t at = 0;
  while (at < inside.size()) {
    const size_t end = std::min(inside.find_first_of(" ;", at), inside.size());
    if (end > at) out += (out.empty() ? "" : ";") + inside.substr(at, end - at);
    at = end + 1;
  }
  return out.empty() ? "*" : out;
}

std::string filterPatterns(const std::string& filter) {
  const size_t open = filter.rfind('(');
  const size_t close = open == std::string::npos ? open : filter.find(')', open);
  if (close == std::string::npos) return "*";
  return patternList(filter.substr(open + 1, close - open - 1));
}

std::string knownFolder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  std::string out;
  if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path)) && path) {
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) out = narrow(path);
  }
  CoTaskMemFree(path);
  return out;
}

}  // namespace

std::wstring dialogFilters(const std::vector<std::string>& filters) {
  std::wstring out;
  for (const std::string& filter : filters) {
    out += widen(filter) + L'\0';
    out += widen(filterPatterns(filter)) + L'\0';
  }
  if (!out.empty()) out += L'\0';
  return out;
}

DialogStart dialogStart(const std::string& folder, const std::string& fileName) {
  std::wstring dir = windowsPath(folder);
  if (!dir.empty() && dir.back() != L'\\') dir += L'\\';
  const std::wstring name = windowsPath(fileName);
  if (dir.size() + name.size() < MAX_PATH) return {dir + name, L""};
  return {name, dir};
}

std::optional<std::string> runSaveDialog(HWND owner, const SaveDialogSettings& settings) {
  const std::wstring filters = dialogFilters(settings.filters);
  const std::wstring title = widen(settings.title);
  const std::wstring suffix = widen(settings.defaultSuffix);
  const DialogStart start = dialogStart(settings.folder, settings.fileName);
  std::wstring path(kPathCapacity, L'\0');
  if (start.file.size() < kPathCapacity) std::copy(start.file.begin(), start.file.end(), path.begin());

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filters.empty() ? nullptr : filters.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = path.data();
  dialog.nMaxFile = kPathCapacity;
  dialog.lpstrInitialDir = start.folder.empty() ? nullptr : start.folder.c_str();
  dialog.lpstrTitle = title.empty() ? nullptr : title.c_str();
  // Without a typed extension the dialog adds the chosen file type's, this one only for a type
  // that names none.
  dialog.lpstrDefExt = suffix.empty() ? nullptr : suffix.c_str();
  dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_EXPLORER;
  if (!GetSaveFileNameW(&dialog)) return std::nullopt;
  return narrow(path.c_str());
}

std::string desktopFolderPath() {
  std::string folder = knownFolder(FOLDERID_Desktop);
  if (folder.empty()) folder = knownFolder(FOLDERID_Profile);
  // A drive's root keeps its backslash: "C:" alone names the drive's current folder.
  while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return folder;
}
