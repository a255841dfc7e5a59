// Writing a file whole or not at all: the bytes go into a temporary in the target's folder,
// reach the disk, and only then take the target's name, so an existing file is replaced only by
// a complete one and a failure leaves nothing behind. Implemented once per system
// (platform/posix, platform/win32/core); what the user is told is the caller's.
//
// Paths are UTF-8.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// Where the bytes wait until they are complete. Unnamed: a file that vanishes by itself should
// the program die while writing (a file without a name, or one marked for deletion until it is
// complete), used wherever the folder's file system has such files, else Named: a plain
// temporary file beside the target, removed again on any failure (choosing it skips the first,
// as on a file system without them).
enum class TemporaryFile { Unnamed, Named };

// Why a write failed, in the terms the user is told.
enum class WriteError {
  None,
  NoFolder,       // the folder does not exist
  NotAFolder,     // a part of the path is a file
  NameTooLong,
  BadName,        // the system does not allow such a name
  NoPermission,
  ReadOnly,       // the folder's file system is read-only
  DiskFull,
  InUse,          // another program holds the file
  IsAFolder,      // the target is a folder
  LinkLoop,       // too many symbolic links, or a loop of them
  Other,          // see systemText
};

struct WriteResult {
  WriteError error = WriteError::None;
  std::string systemText;  // the system's own words for an Other error, UTF-8; else empty
};

// Writes bytes as the file at path. Where the system has symbolic links, a link stays a link:
// the file its chain of links ends at is written, and created when the link dangles. A replaced
// file keeps what the system keeps of a file's identity where it lets us set it (on POSIX its
// mode, owner and group; on Windows its attributes and security); a new file gets what any new
// file gets.
WriteResult writeWholeFile(const std::string& path, std::span<const uint8_t> bytes,
                           TemporaryFile temporary = TemporaryFile::Unnamed);
