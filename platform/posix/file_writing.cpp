#include "output/file_writing.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

WriteResult resultFor(int error) {
  switch (error) {
    case 0: return {};
    case ENOENT: return {WriteError::NoFolder, ""};
    case ENOTDIR: return {WriteError::NotAFolder, ""};
    case ENAMETOOLONG: return {WriteError::NameTooLong, ""};
    case EACCES:
    case EPERM: return {WriteError::NoPermission, ""};
    case EROFS: return {WriteError::ReadOnly, ""};
    case ENOSPC:
    case EDQUOT: return {WriteError::DiskFull, ""};
    case EISDIR: return {WriteError::IsAFolder, ""};
    case ELOOP: return {WriteError::LinkLoop, ""};
    default: return {WriteError::Other, std::strerror(error)};
  }
}

// Writes everything, retrying after partial writes and interruptions. Returns 0 or the error.
int writeAll(int fd, std::span<const uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    done += static_cast<size_t>(n);
  }
  return 0;
}

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string inFolder(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// The kernel's own limit on a chain of links: a longer one is taken for a loop.
constexpr int kMostLinksFollowed = 40;

// The name a save to `path` writes: the path itself, or where its chain of symbolic links ends
// (a relative link counts from the link's own folder), so that the links stay links. The end of
// a dangling link is a name that does not exist yet. Returns "" with `error` set for a chain
// that never ends; a name that cannot be looked at is left for the write to report.
std::string linkTarget(std::string path, int& error) {
  for (int hop = 0; hop <= kMostLinksFollowed; ++hop) {
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char to[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), to, sizeof to);
    if (n <= 0 || static_cast<size_t>(n) == sizeof to) {
      error = n < 0 ? errno : n == 0 ? ENOENT : ENAMETOOLONG;
      return "";
    }
    const std::string next(to, static_cast<size_t>(n));
    path = next.front() == '/' ? next : inFolder(folderOf(path), next);
  }
  error = ELOOP;
  return {};
}

// What the new file takes over from the file it replaces: its mode, owner and group. A new
// name gets what any new file gets.
struct FileLook {
  bool replaces = false;
  mode_t mode = 0;
  uid_t owner = 0;
  gid_t group = 0;
};

int lookOf(const std::string& target, FileLook& look) {
  struct stat st{};
  if (::stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return EISDIR;
    look = {true, static_cast<mode_t>(st.st_mode & 07777), st.st_uid, st.st_gid};
    return 0;
  }
  if (errno != ENOENT) return errno;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  look = {false, static_cast<mode_t>(0666 & ~mask), 0, 0};
  return 0;
}

// Owner and group where we may set them (another user's file keeps at least its group when we
// belong to it); the mode after them, since a change of owner clears the set-id bits.
int applyLook(int fd, const FileLook& look) {
  if (look.replaces && ::fchown(fd, look.owner, look.group) != 0) {
    if (errno != EPERM) return errno;
    if (::fchown(fd, static_cast<uid_t>(-1), look.group) != 0 && errno != EPERM) return errno;
  }
  return ::fchmod(fd, look.mode) == 0 ? 0 : errno;
}

// The bytes, the look, and the disk's copy of them. Returns 0 or the error.
int fill(int fd, std::span<const uint8_t> bytes, const FileLook& look) {
  int error = writeAll(fd, bytes);
  if (!error) error = applyLook(fd, look);
  if (!error && ::fsync(fd) != 0) error = errno;
  return error;
}

// A name of our own beside the target: short, so a target name near the length limit does not
// fail here first; hidden, since it lives only for a moment.
std::string freshName(const std::string& folder) {
  uint64_t bits = static_cast<uint64_t>(::getpid()) ^ static_cast<uint64_t>(std::clock()) << 20;
  (void)::getrandom(&bits, sizeof bits, GRND_NONBLOCK);
  char name[32];
  std::snprintf(name, sizeof name, ".orvex-%012llx", static_cast<unsigned long long>(bits & 0xFFFFFFFFFFFFull));
  return inFolder(folder, name);
}

// Gives the unnamed file open as fd a fresh name in its folder, through its /proc name, which
// needs no privilege. Returns 0 or the error; `name` is "" when it fails.
int nameUnnamed(int fd, const std::string& folder, std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = freshName(folder);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    if (errno != EEXIST) break;
  }
  const int error = errno;
  name.clear();
  return error;
}

// File systems without unnamed files say so in one of these ways (older kernels by the last two).
bool refusesUnnamed(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }
constexpr int kNoUnnamedFiles = -1;

// The bytes go into a file that has no name until it is complete, so a crash while they are
// written leaves nothing in the folder. Then it gets a fresh name, which is renamed over the
// target: only between those two calls is there a name of ours to leave behind.
int writeThroughUnnamed(const std::string& folder, const std::string& target, std::span<const uint8_t> bytes,
                        const FileLook& look) {
  if (::access("/proc/self/fd", X_OK) != 0) return kNoUnnamedFiles;
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, look.mode);
  if (fd < 0) return refusesUnnamed(errno) ? kNoUnnamedFiles : errno;
  std::string name;
  int error = fill(fd, bytes, look);
  if (!error) error = nameUnnamed(fd, folder, name);
  if (::close(fd) != 0 && !error) error = errno;
  if (!error && ::rename(name.c_str(), target.c_str()) != 0) error = errno;
  if (error && !name.empty()) ::unlink(name.c_str());
  return error;
}

// Where the folder has no unnamed files: a named temporary, removed again on any failure. Only a
// crash while it is written leaves it behind.
int writeThroughNamed(const std::string& folder, const std::string& target, std::span<const uint8_t> bytes,
                      const FileLook& look) {
  std::string temporary = inFolder(folder, ".orvex-XXXXXX");
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return errno;
  int error = fill(fd, bytes, look);
  if (::close(fd) != 0 && !error) error = errno;
  if (!error && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error) ::unlink(temporary.c_str());
  return error;
}

}  // namespace

WriteResult writeWholeFile(const std::string& path, std::span<const uint8_t> bytes, TemporaryFile temporary) {
  int error = 0;
  const std::string target = linkTarget(path, error);
  FileLook look;
  if (!error) error = lookOf(target, look);
  if (error) return resultFor(error);
  const std::string folder = folderOf(target);
  error = temporary == TemporaryFile::Unnamed ? writeThroughUnnamed(folder, target, bytes, look) : kNoUnnamedFiles;
  if (error == kNoUnnamedFiles) error = writeThroughNamed(folder, target, bytes, look);
  if (error) return resultFor(error);
  // The rename itself reaches the disk with the folder.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

