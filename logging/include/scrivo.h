/*
 * scrivo.h — the public interface of libscrivo, a small append-only line log.
 *
 * A caller opens a log once (LOGInit) and then writes lines to it (LOGOutput). A log is never
 * closed: every line is complete in the file when LOGOutput returns, so nothing is lost when the
 * process ends, however it ends.
 *
 * Where the log lives: the directory given to LOGInit, or when that text is empty
 * $XDG_STATE_HOME/<name> (default ~/.local/state/<name>), created with mode 0700 when missing.
 * The file is <name>.log (mode 0600). When a line would take the file beyond its bound, the file
 * is renamed to <name>.log.1 (older generations move on to .2 and .3, the oldest is dropped) and a
 * new file is started. The bound is SCRIVO_MAX_BYTES_DEFAULT bytes, or the number in the
 * environment variable SCRIVO_MAX_BYTES when that holds a positive number as the log is opened.
 *
 * Several handles, threads and processes may write the same log. Each line takes the lock file
 * <name>.log.lock beside the log (made when missing, never removed) while it is checked against
 * the current <name>.log, rotated and written, so that no line goes into a file another writer
 * has already moved aside or dropped. When that lock cannot be had within about a second (a
 * writer stopped while holding it), or its file cannot be opened, the line is written without it.
 *
 * Symbolic links in the log's directory are never followed (the directory itself may be one):
 * when <name>.log is a link, however it got there, no line is written (LOGOutput fails, as for
 * any log that cannot be written) until the link is gone; a lock file that is a link counts as
 * one that cannot be opened; and rotation moves or replaces links without writing through them.
 * So the log never writes or creates a file outside its directory.
 *
 * A line that cannot be written whole (a full disk, say) leaves no part of itself in the file:
 * LOGOutput fails and the file ends where it did, so the next line starts a line of its own.
 *
 * A line is: an optional time stamp in local time, "YYYY/MM/DD HH:MM:SS.mmm " (24-hour clock,
 * milliseconds), then the text, then "\n". Control bytes in the text (below 0x20, and 0x7F) are
 * written as \n, \r, \t or \xHH, and a backslash as \\, so that each call gives exactly one line.
 * Other bytes pass unchanged; when the process locale's character set is Shift_JIS / CP932, a
 * backslash byte that is the second byte of a double-byte character is left as it is.
 *
 * Neither function throws, ends the process or shows anything. Both are safe to call from several
 * threads. Texts are NUL-terminated byte strings.
 */
#ifndef SCRIVO_H
#define SCRIVO_H

#include <stdint.h>

#if defined(SCRIVO_BUILDING)
#define SCRIVO_API __attribute__((visibility("default")))
#else
#define SCRIVO_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define SCRIVO_OK 0
#define SCRIVO_FAILED (-1)

/* Size bound of a log file, in bytes, before it is rotated. */
#define SCRIVO_MAX_BYTES_DEFAULT (1024 * 1024)

/* Rotated generations kept beside the current file: <name>.log.1 to <name>.log.N. */
#define SCRIVO_KEPT_GENERATIONS 3

/*
 * Opens a log and stores its handle (nonzero) in *handle; a null `handle` is allowed.
 *
 *   level         lines whose level is below this are not written
 *   enable        0 writes nothing at all (and creates no file); nonzero writes
 *   debug_message nonzero also writes each line to standard error
 *   flush         nonzero makes each line durable on disk (fdatasync) before returning
 *   date          nonzero puts a time stamp in front of each line
 *   name          the log's name: the file <name>.log, and the directory when `directory` is
 *                 empty; a non-empty single path component other than "." and ".."
 *   name2         a second name, accepted and not used
 *   directory     the directory of the log file; null or empty picks the default above
 *
 * Returns SCRIVO_OK, or SCRIVO_FAILED when the name is unusable or no handle is left (a process
 * opens at most 64 logs); then *handle is 0. A log that is enabled but whose file cannot be opened
 * still gets a handle: its lines go only to standard error (when debug_message asks for that).
 */
SCRIVO_API int32_t LOGInit(uint32_t* handle, int32_t level, int32_t enable, int32_t debug_message,
                           int32_t flush, int32_t date, const char* name, const char* name2,
                           const char* directory);

/*
 * Writes `text` as one line when the log of `handle` is enabled and `level` is at least its
 * level. A zero or unknown handle, or a null text, does nothing. Returns SCRIVO_OK when the line
 * was written or filtered out, SCRIVO_FAILED otherwise.
 */
SCRIVO_API int32_t LOGOutput(uint32_t handle, int32_t level, const char* text);

#ifdef __cplusplus
}
#endif

#endif /* SCRIVO_H */
