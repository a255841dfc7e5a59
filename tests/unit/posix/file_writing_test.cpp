// Files written whole or not at all on POSIX: links, modes and owners, the two kinds of
// temporary file, failures that leave nothing, and a writer killed halfway.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "output/save.h"

namespace {

std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> out;
  if (DIR* d = opendir(folder.c_str())) {
    while (const dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") out.push_back(e->d_name);
    closedir(d);
  }
  return out;
}

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + std::string("/orvex-output-XXXXXX");
    path_ = mkdtemp(pattern.data()) ? pattern : "";
  }
  ~TempDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  // Every name in the folder, hidden ones included.
  std::vector<std::string> names() const { return namesIn(path_); }
  // Every name in the folder and the folders in it, as paths from the folder, sorted.
  std::vector<std::string> allNames(const std::string& under = "") const {
    std::vector<std::string> out;
    for (const std::string& name : namesIn(under.empty() ? path_ : *this / under)) {
      const std::string relative = under.empty() ? name : under + "/" + name;
      out.push_back(relative);
      struct stat st{};
      if (lstat((*this / relative).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        for (const std::string& inner : allNames(relative)) out.push_back(inner);
    }
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  std::string path_;
};

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

TEST(WriteFileWhole, ReplacesAFileOnlyByACompleteOneAndLeavesNothingBehind) {
  TempDir dir;
  const std::string target = dir / "a.png";
  writeFile(target, {1, 2, 3});
  const std::vector<uint8_t> bytes(100000, 7);
  EXPECT_EQ(writeFileWhole(target, bytes), "");
  EXPECT_EQ(readFile(target), std::string(bytes.begin(), bytes.end()));
  EXPECT_EQ(dir.names(), std::vector<std::string>{"a.png"});
  // A new file gets the permissions of any new file, not a temporary file's private ones.
  struct stat st{};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST(WriteFileWhole, FailsWithAReasonAndLeavesNoFileWhereEvenRootCannotWrite) {
  for (const TemporaryFile temporary : {TemporaryFile::Unnamed, TemporaryFile::Named}) {
    SCOPED_TRACE(temporary == TemporaryFile::Unnamed ? "unnamed temporary" : "named temporary");
    TempDir dir;
    writeFile(dir / "plain", {1});
    ASSERT_EQ(mkdir((dir / "folder").c_str(), 0755), 0);
    writeFile(dir / "folder/inside", {9});
    ASSERT_EQ(symlink("loop-b", (dir / "loop-a").c_str()), 0);
    ASSERT_EQ(symlink("loop-a", (dir / "loop-b").c_str()), 0);
    ASSERT_EQ(symlink("missing/a.png", (dir / "astray").c_str()), 0);
    ASSERT_EQ(symlink("plain/a.png", (dir / "under-plain").c_str()), 0);
    ASSERT_EQ(symlink("folder", (dir / "to-folder").c_str()), 0);
    const std::vector<std::string> before = dir.allNames();
    const std::vector<uint8_t> bytes(10, 1);
    const std::string cases[] = {
        dir / "plain/a.png",                       // under a regular file
        dir / (std::string(300, 'x') + ".png"),    // a name longer than NAME_MAX
        dir / "missing/a.png",                     // a folder that does not exist
        dir / "folder",                            // a folder of that name, which must stay as it is
        dir / "loop-a",                            // links that lead to each other for ever
        dir / "astray",                            // a link into a folder that does not exist
        dir / "under-plain",                       // a link to a name under a regular file
        dir / "to-folder",                         // a link to a folder
    };
    for (const std::string& path : cases) {
      EXPECT_NE(writeFileWhole(path, bytes, temporary), "") << path;
      EXPECT_EQ(dir.allNames(), before) << path;
    }
    EXPECT_EQ(readFile(dir / "plain"), "\x01");
    EXPECT_EQ(readFile(dir / "folder/inside"), "\x09");
    struct stat st{};
    EXPECT_TRUE(lstat((dir / "loop-a").c_str(), &st) == 0 && S_ISLNK(st.st_mode));
  }
}

// A name in the test folder before the write: a file holding "old" with a mode (and, as root,
// another owner), a symbolic link, or a folder.
struct Entry {
  std::string name;
  char kind;  // 'f' file, 'l' link, 'd' folder
  std::string linkTo = "";  // a link's text; a leading "/" stands for the test folder
  mode_t mode = 0644;
  bool strangerOwns = false;  // owned by user 4321, group 8765 (made only as root)
};

constexpr uid_t kStranger = 4321;
constexpr gid_t kStrangersGroup = 8765;

void make(const TempDir& dir, const Entry& e) {
  const std::string path = dir / e.name;
  if (e.kind == 'd') {
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path;
  } else if (e.kind == 'l') {
    const std::string to = e.linkTo.front() == '/' ? dir.path() + e.linkTo : e.linkTo;
    ASSERT_EQ(symlink(to.c_str(), path.c_str()), 0) << path;
  } else {
    writeFile(path, {'o', 'l', 'd'});
    ASSERT_EQ(chmod(path.c_str(), e.mode), 0) << path;
    if (e.strangerOwns) {
      ASSERT_EQ(chown(path.c_str(), kStranger, kStrangersGroup), 0) << path;
    }
  }
}

TEST(WriteFileWhole, KeepsTheReplacedFilesModeAndOwnersAndLinksStayLinks) {
  const mode_t mask = umask(0);
  umask(mask);
  const mode_t fresh = 0666 & ~mask;
  struct Row {
    const char* probe;
    std::vector<Entry> before;
    std::string written;  // the name saved to
    std::string holder;   // the file that holds the new bytes afterwards
    mode_t mode;
    bool strangerOwns = false;
  };
  std::vector<Row> rows = {
      {"a private file stays private", {{"a.png", 'f', "", 0600}}, "a.png", "a.png", 0600},
      {"a file everyone may write keeps that", {{"a.png", 'f', "", 0666}}, "a.png", "a.png", 0666},
      {"a new name gets 0666 less the umask", {}, "new.png", "new.png", fresh},
      {"a link to a file: the file gets the bytes and keeps its mode",
       {{"real.png", 'f', "", 0600}, {"shot.png", 'l', "real.png"}}, "shot.png", "real.png", 0600},
      {"an absolute link", {{"real.png", 'f', "", 0640}, {"shot.png", 'l', "/real.png"}}, "shot.png", "real.png", 0640},
      {"a relative link counts from the link's folder, not the working one",
       {{"sub", 'd'}, {"sub/real.png", 'f', "", 0600}, {"sub/shot.png", 'l', "real.png"}},
       "sub/shot.png", "sub/real.png", 0600},
      {"a chain of links, each relative to its own folder",
       {{"sub", 'd'}, {"sub/c.png", 'f', "", 0604}, {"sub/b.png", 'l', "c.png"}, {"a.png", 'l', "sub/b.png"}},
       "a.png", "sub/c.png", 0604},
      {"a dangling link creates the file it names", {{"shot.png", 'l', "new.png"}}, "shot.png", "new.png", fresh},
      {"a dangling link into another folder", {{"sub", 'd'}, {"shot.png", 'l', "sub/new.png"}}, "shot.png",
       "sub/new.png", fresh},
  };
  if (geteuid() == 0)
    rows.push_back({"another user's file keeps its owner and group",
                    {{"a.png", 'f', "", 0640, true}}, "a.png", "a.png", 0640, true});
  const std::vector<uint8_t> bytes(70001, 0x5A);
  char cwd[PATH_MAX];
  ASSERT_TRUE(getcwd(cwd, sizeof cwd));
  for (const TemporaryFile temporary : {TemporaryFile::Unnamed, TemporaryFile::Named})
    for (const Row& r : rows) {
      SCOPED_TRACE(std::string(r.probe) + (temporary == TemporaryFile::Unnamed ? ", unnamed temporary" : ", named temporary"));
      TempDir dir;
      for (const Entry& e : r.before) make(dir, e);
      // A link resolved against the working folder instead of its own would land here, as a stray name.
      ASSERT_EQ(chdir(dir.path().c_str()), 0);
      EXPECT_EQ(writeFileWhole(dir / r.written, bytes, temporary), "");
      ASSERT_EQ(chdir(cwd), 0);
      EXPECT_TRUE(readFile(dir / r.holder) == std::string(bytes.begin(), bytes.end())) << r.holder << " lacks the new bytes";
      struct stat st{};
      ASSERT_EQ(lstat((dir / r.holder).c_str(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(st.st_mode & 07777, r.mode);
      if (r.strangerOwns) {
        EXPECT_EQ(st.st_uid, kStranger);
        EXPECT_EQ(st.st_gid, kStrangersGroup);
      }
      std::vector<std::string> expected{r.holder};
      for (const Entry& e : r.before) {
        if (e.name != r.holder) expected.push_back(e.name);
        if (e.kind != 'l') continue;
        char to[PATH_MAX] = {};
        EXPECT_GT(readlink((dir / e.name).c_str(), to, sizeof to - 1), 0) << e.name << " is no longer a link";
        EXPECT_EQ(to, e.linkTo.front() == '/' ? dir.path() + e.linkTo : e.linkTo);
      }
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(dir.allNames(), expected);
    }
}

// Whether the folder's file system makes files without a name.
bool hasUnnamedFiles(const std::string& folder) {
  const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (fd < 0) return false;
  close(fd);
  return true;
}

TEST(WriteFileWhole, AWriterKilledHalfwayLeavesTheOldFileAndNoOtherName) {
  TempDir dir;
  if (!hasUnnamedFiles(dir.path())) GTEST_SKIP() << dir.path() << " has no unnamed files";
  writeFile(dir / "a.bmp", {'o', 'l', 'd'});
  const std::vector<uint8_t> bytes(8 << 20, 0x42);  // a full-screen picture's size
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The kernel kills a process that writes past its file size limit (SIGXFSZ): the writer dies
    // in the middle of its write, a megabyte into the picture.
    const rlimit fileSize{1 << 20, 1 << 20}, noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    setrlimit(RLIMIT_FSIZE, &fileSize);
    (void)writeFileWhole(dir / "a.bmp", bytes);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "status " << status;
  EXPECT_EQ(dir.allNames(), std::vector<std::string>{"a.bmp"});
  EXPECT_EQ(readFile(dir / "a.bmp"), "old");
}
