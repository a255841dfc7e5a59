// Files written whole or not at all on Windows: a new name, a replaced file, a Chinese name, and
// failures that leave the folder as it was, for both kinds of temporary file.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "output/save.h"
#include "platform/win32/wide_text.h"

namespace {

// A fresh folder under the temporary folder, removed with what is in it (one level of folders).
class TempDir {
 public:
  // Tries names built from the process id and a counter until CreateDirectoryW succeeds, so
  // parallel runs or leftovers from earlier runs never share a folder. If all 1000 names exist,
  // path_ stays empty and the destructor removes nothing.
  TempDir() {
    wchar_t base[MAX_PATH + 1] = {};
    // The temporary path ends in a backslash, so the folder name is appended without one.
    GetTempPathW(MAX_PATH + 1, base);
    for (int n = 0; n < 1000 && path_.empty(); ++n) {
      const std::wstring candidate = std::wstring(base) + L"orvex-output-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(n);
      if (CreateDirectoryW(candidate.c_str(), nullptr)) path_ = candidate;
    }
  }
  ~TempDir() { removeAll(path_); }
  std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }
  // writeFileWhole takes UTF-8 paths, so the Chinese names go through narrow before reaching it.
  std::string utf8(const std::wstring& name) const { return narrow(*this / name); }

  // Every name in the folder and in the folders in it, as paths from the folder, sorted.
  std::vector<std::wstring> allNames(const std::wstring& under = L"") const {
    std::vector<std::wstring> out;
    WIN32_FIND_DATAW found;
    // Nested calls pass the relative path, so inner names come back prefixed with their folder,
    // such as folder\inside.
    const std::wstring folder = under.empty() ? path_ : *this / under;
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return out;
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring relative = under.empty() ? name : under + L"\\" + name;
      out.push_back(relative);
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        for (const std::wstring& inner : allNames(relative)) out.push_back(inner);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    // Sorting makes the list independent of the order FindNextFileW returns names in, so a before
    // list and an after list compare equal.
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  static void removeAll(const std::wstring& folder) {
    if (folder.empty()) return;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring path = folder + L"\\" + name;
        // Attributes are cleared first because DeleteFileW refuses read-only files, and the
        // failure test leaves read-only.png behind.
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) removeAll(path);
        else DeleteFileW(path.c_str());
      } while (FindNextFileW(search, &found));
      FindClose(search);
    }
    // Runs after the contents are gone, since RemoveDirectoryW only removes an empty folder.
    RemoveDirectoryW(folder.c_str());
  }

  std::wstring path_;
};

std::string readFile(const std::wstring& path) {
  // Shares reading, writing and deleting so it can open a file another handle still has open. A
  // missing file reads as "<no file>", which no expected content equals.
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<no file>";
  std::string bytes;
  char chunk[4096];
  DWORD n = 0;
  while (ReadFile(file, chunk, sizeof chunk, &n, nullptr) && n > 0) bytes.append(chunk, n);
  CloseHandle(file);
  return bytes;
}

void writeFile(const std::wstring& path, const std::string& bytes) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  // As a gtest assertion in a void function, a failure returns from writeFile only, and the test
  // carries on.
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

const char* kindName(TemporaryFile temporary) {
  return temporary == TemporaryFile::Unnamed ? "temporary marked for deletion" : "plain temporary";
}

}  // namespace

TEST(WriteFileWholeWindows, WritesNewReplacedAndChineseNamesAndNothingElse) {
  struct Case {
    const char* probe;
    std::wstring name;
    bool exists;  // a file holding "old" is there before
  };
  const Case cases[] = {
      {"a new name", L"a.png", false},
      {"over an existing file", L"a.png", true},
      {"a Chinese name", L"截图工具-中文名.png", false},
      {"over an existing file of a Chinese name", L"截图工具-中文名.png", true},
  };
  // 70001 bytes span 17 full 4096-byte chunks of readFile plus 369 more, so the last read is a
  // short one.
  const std::string bytes(70001, '\x5A');
  for (const TemporaryFile temporary : {TemporaryFile::Unnamed, TemporaryFile::Named})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.probe) + ", " + kindName(temporary));
      TempDir dir;
      // The existing file holds "old", so a save that appended to it or left it in place fails the
      // byte comparison.
      if (c.exists) writeFile(dir / c.name, "old");
      EXPECT_EQ(writeFileWhole(dir.utf8(c.name), std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                               temporary),
                "");
      // Compared with == so that a mismatch does not print all 70001 bytes.
      EXPECT_TRUE(readFile(dir / c.name) == bytes) << "the file lacks the new bytes";
      // The target must be the only name left: no temporary file of either kind remains beside it.
      EXPECT_EQ(dir.allNames(), std::vector<std::wstring>{c.name});
    }
}

// Each failure is told in the user's words and leaves every name and every byte as it was: no
// temporary of ours, nor one the system made while trying.
TEST(WriteFileWholeWindows, FailsWithAReasonAndLeavesTheFolderAsItWas) {
  struct Case {
    const char* probe;
    std::wstring name;
    const char* reason;
  };
  const Case cases[] = {
      {"a folder that does not exist", L"missing\\a.png", "文件夹不存在"},
      {"under a regular file", L"plain\\a.png", "路径中有一段不是文件夹"},
      {"a folder of that name", L"folder", "已有同名的文件夹"},
      {"a name longer than any file system takes", std::wstring(300, L'x') + L".png", "文件名太长"},
      {"a name with a character Windows refuses", L"a?.png", "文件名中有不允许的字符"},
      {"a file another program holds open", L"held.png", "文件正被别的程序使用"},
      {"a read-only file", L"read-only.png", "没有写入的权限"},
  };
  const std::vector<uint8_t> bytes(4096, 1);
  for (const TemporaryFile temporary : {TemporaryFile::Unnamed, TemporaryFile::Named})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.probe) + ", " + kindName(temporary));
      TempDir dir;
      writeFile(dir / L"plain", "plain");
      ASSERT_TRUE(CreateDirectoryW((dir / L"folder").c_str(), nullptr));
      writeFile(dir / L"folder\\inside", "inside");
      writeFile(dir / L"held.png", "held");
      writeFile(dir / L"read-only.png", "read-only");
      ASSERT_TRUE(SetFileAttributesW((dir / L"read-only.png").c_str(), FILE_ATTRIBUTE_READONLY));
      // Another program reading the file without letting others delete or write it.
      const HANDLE held = CreateFileW((dir / L"held.png").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
      // The handle shares reading only, so another open for writing or deleting fails while it is
      // held.
      ASSERT_NE(held, INVALID_HANDLE_VALUE);
      // Taken after the setup, so any name the save adds or removes shows up in the comparison
      // below.
      const std::vector<std::wstring> before = dir.allNames();

      const std::string reason = writeFileWhole(dir.utf8(c.name), bytes, temporary);
      // Closed before the checks, since TempDir's removal could not delete held.png while a handle
      // without delete sharing is open.
      CloseHandle(held);

      EXPECT_EQ(reason, c.reason);
      EXPECT_EQ(dir.allNames(), before);
      EXPECT_EQ(readFile(dir / L"plain"), "plain");
      EXPECT_EQ(readFile(dir / L"folder\\inside"), "inside");
      EXPECT_EQ(readFile(dir / L"held.png"), "held");
      EXPECT_EQ(readFile(dir / L"read-only.png"), "read-only");
    }
}
