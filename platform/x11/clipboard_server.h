// The clipboard on X11 lives in its owner: when the owner ends, the contents are gone. The
// program's windows close at once after a copy, so another process takes over: the program's own
// binary started afresh in its serving mode, which holds nothing but the formats' bytes. It owns
// the CLIPBOARD selection on a connection of its own and serves the formats (large ones in INCR
// pieces) until another client takes the clipboard or a clipboard manager has saved it
// (SAVE_TARGETS). It works with Xlib alone: the toolkit is never started in it.
//
// The hand-over runs over one stream socket, the server's descriptor 3. The program writes the
// MIME types (u32 count, then for each a u32 length and the name), then each format's bytes in
// that order (a u64 length and the bytes), all in host byte order. The server answers one byte
// as soon as it owns the clipboard, or has given up ('F', or the socket's end), and then reads
// the bytes; a paste asked for meanwhile waits for them.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

inline constexpr const char* kServeClipboardArgument = "--serve-clipboard";
inline constexpr char kServerOwnsClipboard = 'R';
inline constexpr char kServerGaveUp = 'F';

// Starts `program` in its serving mode for the display named by DISPLAY, with `serverEnd` (one
// end of a stream socket pair, which the caller then closes) as its hand-over, in a session of
// its own (a terminal's hang-up does not end the copy) and with none of the caller's other
// descriptors. Returns its pid, or -1 when it could not be started.
pid_t startClipboardServer(const std::string& program, int serverEnd);

// Sends the MIME types: the first thing on the socket. False when the server has gone.
[[nodiscard]] bool sendClipboardTypes(int socket, const std::vector<std::string>& mimeTypes);

// Sends one format's bytes, the next in the order of the MIME types. False when the server has
// gone (or the socket was shut down to stop the hand-over).
[[nodiscard]] bool sendClipboardBytes(int socket, const std::vector<uint8_t>& bytes);

// The serving mode, for main() to call before anything else: when the arguments are the serving
// mode's and its socket is there, serves the clipboard in this process and returns the exit code
// (0 after a clean end, 1 when the clipboard could not be taken or nothing arrived to serve).
// Otherwise nullopt, and the argument is as unknown as any other.
[[nodiscard]] std::optional<int> serveClipboardIfAsked(int argc, char** argv);
