/*
 * zwilscan.h — the public interface of libzwilscan, Zwil's duplicate file search engine.
 *
 * The library holds one engine object per process. A caller makes it (ZwilCreateObj), opens a
 * search (ZwilStartFileSearching), gives it roots and an extension filter, starts the search on
 * the engine's own thread (ZwilExecFileSearch), polls ZwilIsSearching while it copies the live
 * records, then reads the duplicated files record by record. Four further functions act on one
 * file each and need no engine.
 *
 * Every function returns a 32-bit integer and never throws. Texts are NUL-terminated byte
 * strings in the process locale's character set; paths are at most ZWIL_MAX_PATH bytes with the
 * terminator (zwil_set_any_path_length lifts that limit for the zwil_* functions).
 *
 * Threads. Any thread may call any function at any time; the engine is never released under a
 * call that uses it. Calls that change the engine (the busy-guarded controls) and the result
 * cursor (ZwilGetFirst/NextDuplicatedFileInfo) are taken one at a time; the cursor is shared, so
 * one thread at a time should iterate. The queries may be called while a search runs, also from
 * the search thread's callback; the guarded controls are refused there (the search is running),
 * and so is ZwilDestroyObj, which cannot wait for the thread it is called on. ZwilDestroyObj on
 * another thread stops the search and waits for it; calls racing it find either the engine or
 * none.
 */
#ifndef ZWILSCAN_H
#define ZWILSCAN_H

#include <stdint.h>

#if defined(ZWILSCAN_BUILDING)
#define ZWILSCAN_API __attribute__((visibility("default")))
#else
#define ZWILSCAN_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Status codes. */
#define ZWIL_OK 0                            /* done; for queries, the value asked for */
#define ZWIL_FAILED (-1)                     /* refused (busy, wrong state) or failed */
#define ERR_NO_ENGINE ((int32_t)0x8000F001u) /* no engine object exists */

/* Width of a path buffer, terminator included. */
#define ZWIL_MAX_PATH 260

/* Directories below a root that a walk enters at most. */
#define ZWIL_MAX_DEPTH 2048

/* Criteria (second argument of ZwilExecFileSearch). */
#define ZWIL_MATCH_NAME 0    /* same name, ASCII letters compared without case */
#define ZWIL_MATCH_SIZE 1    /* same name and size */
#define ZWIL_MATCH_CONTENT 2 /* same name, size and CRC-32 of the contents */

/* Kinds of search (first argument of ZwilExecFileSearch). */
#define ZWIL_KIND_INCREMENTAL 0 /* duplicates reported through the callback during the walk */
#define ZWIL_KIND_AFTER_WALK 1  /* duplicates grouped once the walk has ended */

/* Extension filter types (ZwilSetExtensionSearchType). */
#define ZWIL_EXTENSIONS_ALL 0     /* no filter */
#define ZWIL_EXTENSIONS_ONLY 1    /* only the listed extensions */
#define ZWIL_EXTENSIONS_EXCLUDE 2 /* all but the listed extensions */

/* Shell verbs (ZwilShellExecute). */
#define ZWIL_VERB_EDIT 0
#define ZWIL_VERB_EXPLORE 1
#define ZWIL_VERB_OPEN 2
#define ZWIL_VERB_PRINT 3
#define ZWIL_VERB_PROPERTIES 4

#pragma pack(push, 1)

/* One file. Text fields are zero-terminated and zero-filled after the terminator. */
typedef struct DuplicatedFileInfo {
  char FileName[260];          /* the name as the directory listing gave it */
  char FoldedName[260];        /* the name with ASCII A-Z lowered: the grouping key */
  char Directory[260];         /* the directory holding the file; in the current-file record
                                  the file's full path instead */
  char CreationTimeText[20];   /* local time, "YYYY/MM/DD hh:mm" */
  char LastWriteTimeText[20];  /* same form */
  char LastAccessTimeText[20]; /* same form */
  char SizeText[20];           /* short size text such as "1.50 KB" */
  uint32_t SizeLow;            /* low 32 bits of the size */
  uint32_t SizeHigh;           /* high 32 bits of the size */
  uint32_t Reserved;           /* always 0 */
} DuplicatedFileInfo;

/* Progress of the running search. */
typedef struct SearchInfo {
  char SearchPath[260];    /* listing pattern of the directory entered last */
  uint32_t FileCount;      /* files met so far, before the extension filter */
  uint32_t DuplicateCount; /* records placed in the result set so far */
  uint32_t Reserved;       /* always 0 */
} SearchInfo;

#pragma pack(pop)

#ifdef __cplusplus
#define ZWILSCAN_STATIC_ASSERT static_assert
#else
#define ZWILSCAN_STATIC_ASSERT _Static_assert
#endif
#include <stddef.h>
ZWILSCAN_STATIC_ASSERT(sizeof(DuplicatedFileInfo) == 872, "DuplicatedFileInfo is 872 bytes");
ZWILSCAN_STATIC_ASSERT(offsetof(DuplicatedFileInfo, FoldedName) == 260, "FoldedName offset");
ZWILSCAN_STATIC_ASSERT(offsetof(DuplicatedFileInfo, Directory) == 520, "Directory offset");
ZWILSCAN_STATIC_ASSERT(offsetof(DuplicatedFileInfo, CreationTimeText) == 780, "time offset");
ZWILSCAN_STATIC_ASSERT(offsetof(DuplicatedFileInfo, LastWriteTimeText) == 800, "time offset");
ZWILSCAN_STATIC_ASSERT(offsetof(DuplicatedFileInfo, LastAccessTimeText) == 820, "time offset");
ZWILSCAN_STATIC_ASSERT(offsetof(DuplicatedFileInfo, SizeText) == 840, "SizeText offset");
ZWILSCAN_STATIC_ASSERT(offsetof(DuplicatedFileInfo, SizeLow) == 860, "SizeLow offset");
ZWILSCAN_STATIC_ASSERT(offsetof(DuplicatedFileInfo, SizeHigh) == 864, "SizeHigh offset");
ZWILSCAN_STATIC_ASSERT(offsetof(DuplicatedFileInfo, Reserved) == 868, "Reserved offset");
ZWILSCAN_STATIC_ASSERT(sizeof(SearchInfo) == 272, "SearchInfo is 272 bytes");
ZWILSCAN_STATIC_ASSERT(offsetof(SearchInfo, FileCount) == 260, "FileCount offset");
ZWILSCAN_STATIC_ASSERT(offsetof(SearchInfo, DuplicateCount) == 264, "DuplicateCount offset");
ZWILSCAN_STATIC_ASSERT(offsetof(SearchInfo, Reserved) == 268, "Reserved offset");

/* Progress callback of the incremental kind, called on the search thread with event 1 (a
 * duplicated file was found). Both records are valid only during the call. The result is
 * ignored. */
typedef int32_t (*SearchCallback)(int32_t event, DuplicatedFileInfo* file, SearchInfo* progress);

/* ---- The engine object ---------------------------------------------------------------- */

/* Makes the engine unless one exists. Always 0, also when it could not be allocated. */
ZWILSCAN_API int32_t ZwilCreateObj(void);
/* Destroys the engine; a running search is stopped and waited for first. 0, ERR_NO_ENGINE, or
 * -1 when called from the search thread's callback (the engine stays). */
ZWILSCAN_API int32_t ZwilDestroyObj(void);

/* ---- Control: busy-guarded (-1 while a search runs); ERR_NO_ENGINE without an engine ---- */

/* Opens a new search: waits for a search thread that is ending, then clears progress, buckets,
 * results, roots and the problems list; keeps the extension filter. */
ZWILSCAN_API int32_t ZwilStartFileSearching(void);
/* Appends a copy of a search root, exactly as given. 0 also when nothing could be stored;
 * a null text stores nothing. */
ZWILSCAN_API int32_t ZwilAddSearchDirectory(const char* path);
/* Adds an extension to the filter: one leading dot dropped, A-Z lowered, at most 255 bytes;
 * a text already listed is not added again. 0 in every case. */
ZWILSCAN_API int32_t ZwilAddSearchExtension(const char* extension);
/* Empties the extension list. */
ZWILSCAN_API int32_t ZwilClearSearchExtension(void);
/* Starts the search thread and returns at once. kind: ZWIL_KIND_*; mode: ZWIL_MATCH_*;
 * detail nonzero reads sizes and times for every file; callback is called in the incremental
 * kind only and may be null. -1 when the thread could not be started. */
ZWILSCAN_API int32_t ZwilExecFileSearch(int32_t kind, int32_t mode, int32_t detail,
                                        SearchCallback callback);
/* Asks the running search to stop; returns without waiting. -1 when no search runs. */
ZWILSCAN_API int32_t ZwilAbortFileSearching(void);

/* ---- Queries and setters: never refused; 0 without an engine, buffers untouched ----------- */

/* 1 while the search thread runs, else 0. */
ZWILSCAN_API int32_t ZwilIsActive(void);
/* 1 from ZwilStartFileSearching until the search thread has ended, else 0. */
ZWILSCAN_API int32_t ZwilIsSearching(void);
/* Sets the filter type (ZWIL_EXTENSIONS_*; other nonzero values act as ONLY), also during a
 * search. Returns the value given. */
ZWILSCAN_API int32_t ZwilSetExtensionSearchType(int32_t type);
/* Copies the record of the file the walk met last (its Directory field holds the full path).
 * While the contents of an after-walk search are read, the record shows the file being read;
 * once the search has ended, the file the walk met last again. */
ZWILSCAN_API int32_t ZwilGetCurrentSearchResult(DuplicatedFileInfo* out);
/* Copies the live progress record. */
ZWILSCAN_API int32_t ZwilGetCurrentSearchInfo(SearchInfo* out);
/* Number of records in the result set. */
ZWILSCAN_API int32_t ZwilGetDuplicatedFileInfoSize(void);
/* Hands out the first record of the result set. 0, also for an empty set (out untouched). */
ZWILSCAN_API int32_t ZwilGetFirstDuplicatedFileInfo(DuplicatedFileInfo* out);
/* Hands out the next record; -1 at the end (out untouched). */
ZWILSCAN_API int32_t ZwilGetNextDuplicatedFileInfo(DuplicatedFileInfo* out);

/* ---- Single files: no engine needed, any thread, 0 on success, -1 on failure ------------- */

/* Hands directory/name to the desktop with a verb (ZWIL_VERB_*); returns without waiting. */
ZWILSCAN_API int32_t ZwilShellExecute(void* owner, const char* name, const char* directory,
                                      int32_t verb);
/* Deletes directory/name at once (no trash). */
ZWILSCAN_API int32_t ZwilDeleteFile(const char* name, const char* directory);
/* Moves source/name to target/name; never replaces an existing file. Where the file cannot
 * simply be renamed, source/name is removed last, and only while it still names the file that
 * was moved: when another program put a new file under that name meanwhile (or removed it), the
 * moved file stays at target/name, the new file stays untouched, and the call returns -1. */
ZWILSCAN_API int32_t ZwilMoveFile(const char* name, const char* source, const char* target);
/* Copies source/name to target/name; never overwrites an existing file. */
ZWILSCAN_API int32_t ZwilCopyFile(const char* name, const char* source, const char* target);

/* ==== The problems list: what the last search could not look at ===========================
 *
 * Functions beside the twenty, named zwil_*. Using them changes nothing the twenty do; a caller
 * that never calls them sees exactly the behaviour described above.
 *
 * A search records a problem for every place it could not look at whole: a root or directory
 * that could not be opened, a listing that failed part-way, a path too long to be taken, a file
 * whose size and times or (in the contents criterion) whose contents could not be read, a file
 * that changed while it was read. A file with a problem is never reported as a duplicate under
 * a criterion that needed what could not be read. The list is emptied when a search is opened
 * (ZwilStartFileSearching) and when one starts (ZwilExecFileSearch); a search that was aborted
 * lists only what it met before the stop.
 *
 * Results: ZWIL_OK or a count on success, else one of the negative codes below, or
 * ERR_NO_ENGINE when no engine exists. Nothing throws; an argument that is refused leaves every
 * buffer untouched.
 *
 * Threads: any thread may call these functions, also while another thread controls the engine.
 * The list belongs to the search thread while it runs: from the return of ZwilExecFileSearch
 * until ZwilIsActive gives 0, the list functions give ZWIL_E_BUSY.
 */

/* The version of this interface: ZWIL_INTERFACE_VERSION of the header the library was built
 * with. Later versions add functions and append fields to records, never change them.
 * Version 2 added the numbered sets (zwil_record_count, zwil_set_count, zwil_record_get);
 * version 3 added paths of any length (zwil_set_any_path_length); version 4 added reading many
 * records in one call (zwil_records_get); version 5 added copies whatever their names
 * (zwil_exec_search, ZWIL_MATCH_BYTES), the minimum size (zwil_set_minimum_size), what each
 * record's file is (ZwilRecord from LinkCount on) and acting on proved copies
 * (zwil_check_file, zwil_delete_copy, zwil_link_copy, zwil_share_blocks). */
#define ZWIL_INTERFACE_VERSION 5

/* Result codes of the zwil_* functions. */
#define ZWIL_E_BUSY (-2)     /* a search is running; ask again when ZwilIsActive gives 0 */
#define ZWIL_E_RANGE (-3)    /* an index outside the list */
#define ZWIL_E_ARGUMENT (-4) /* a NULL pointer or a size that cannot be right */
#define ZWIL_E_SPACE (-5)    /* the caller's buffer is too small; the size needed was reported */

/* What failed (ZwilProblem.Kind). */
#define ZWIL_PROBLEM_OPEN_DIRECTORY 1  /* a root or directory could not be opened for listing */
#define ZWIL_PROBLEM_READ_DIRECTORY 2  /* a listing failed part-way: entries after it were lost */
#define ZWIL_PROBLEM_PATH_TOO_LONG 3   /* a path over ZWIL_MAX_PATH, or a directory more than
                                          ZWIL_MAX_DEPTH levels below its root: not taken */
#define ZWIL_PROBLEM_READ_ATTRIBUTES 4 /* a file's size and times could not be read */
#define ZWIL_PROBLEM_READ_CONTENTS 5   /* a file's contents could not be read whole */
#define ZWIL_PROBLEM_FILE_CHANGED 6    /* a file gave more or fewer bytes than its size, or
                                          was replaced (by a link among others) after the walk
                                          met it */

/* One problem. The caller sets StructSize to sizeof(ZwilProblem) before each call; the library
 * fills the fields that fit in that size. */
typedef struct ZwilProblem {
  uint32_t StructSize; /* set by the caller */
  int32_t Kind;        /* ZWIL_PROBLEM_* */
  int32_t Error;       /* the system's error number (errno), 0 where none applies (a file that
                          changed, a directory too deep) */
  uint32_t PathLength; /* bytes of the path, terminator not counted */
} ZwilProblem;

/* The version of the interface the library offers: ZWIL_INTERFACE_VERSION. Needs no engine. */
ZWILSCAN_API int32_t zwil_interface_version(void);

/* The number of problems the last search recorded (0 or more); ZWIL_E_BUSY while a search
 * runs. */
ZWILSCAN_API int32_t zwil_problem_count(void);

/* Copies problem `index` (0 = the first met) into *problem, and its path, the full path of the
 * directory or file, NUL-terminated, into path[0 .. path_size). path may be NULL when path_size
 * is 0: only *problem is filled. When the path with its terminator does not fit, *problem is
 * still filled (PathLength tells the size needed), path receives an empty text if path_size is
 * not 0, and the result is ZWIL_E_SPACE. ZWIL_E_ARGUMENT for a NULL problem, a StructSize below
 * 4 bytes or a NULL path with a size; ZWIL_E_RANGE for an index outside the list; ZWIL_E_BUSY
 * while a search runs. */
ZWILSCAN_API int32_t zwil_problem_get(int32_t index, ZwilProblem* problem, char* path,
                                      uint32_t path_size);

/* ==== Paths of any length =================================================================
 *
 * By default a search leaves out every directory and file whose path does not fit
 * ZWIL_MAX_PATH bytes and lists it as ZWIL_PROBLEM_PATH_TOO_LONG. A caller that reads the
 * results through the numbered sets below may ask for every path instead: each directory is
 * then opened relative to its parent and each file relative to a directory, so that no length
 * of the whole path stops the walk, the checksums or the byte comparison. The walk's depth is
 * bounded all the same, by ZWIL_MAX_DEPTH (each level holds a directory open).
 *
 * The setting holds for the engine's next searches until it is changed; a new engine starts
 * without it. While it is on, the records of ZwilGet*DuplicatedFileInfo and of the callback
 * keep their fixed fields: a record whose directory does not fit its Directory field has that
 * field empty (a shortened path would name another directory), so such a file is read through
 * zwil_record_get. The live records (ZwilGetCurrentSearchResult, ZwilGetCurrentSearchInfo)
 * show the start of a path that does not fit.
 */

/* 1 takes paths of any length in the searches that follow, 0 (the default) leaves out paths
 * over ZWIL_MAX_PATH. ZWIL_OK; ZWIL_E_ARGUMENT for another value, ZWIL_E_BUSY while a search
 * runs (until ZwilIsActive gives 0), ERR_NO_ENGINE without an engine. */
ZWILSCAN_API int32_t zwil_set_any_path_length(int32_t enabled);

/* ==== The numbered sets: the duplicates of the last search, set by set =====================
 *
 * The records of the last search, read by index, each with the number of the set of duplicates
 * it belongs to. Unlike DuplicatedFileInfo, the texts are of any length and the size and times
 * are numbers. The list is made by the search thread before ZwilIsActive falls to 0, and
 * emptied when a search is opened or starts.
 *
 * Sets are numbered 1, 2, 3 ... in the order of the list; the records of one set are
 * consecutive. Which files form a set, and in what order:
 *  - ZWIL_KIND_AFTER_WALK, ZWIL_MATCH_NAME and ZWIL_MATCH_SIZE: the records of ZwilGet*
 *    DuplicatedFileInfo in the same order; a set is a run of records of equal key.
 *  - ZWIL_KIND_INCREMENTAL, ZWIL_MATCH_NAME and ZWIL_MATCH_SIZE: the same records, regrouped:
 *    the sets in the order their first file was met by the walk, the files of a set in the
 *    order they were met.
 *  - ZWIL_MATCH_CONTENT, either kind: only proved sets. Files of equal folded name, size and
 *    CRC-32 are compared byte by byte, and a set holds files of identical contents: a checksum
 *    that two different contents share splits a group into sets, and a file whose contents
 *    match no other file's is left out. The list may therefore hold fewer records than
 *    ZwilGetDuplicatedFileInfoSize counts. A file that cannot be read for the comparison is
 *    listed as ZWIL_PROBLEM_READ_CONTENTS, one that gives more or fewer bytes than its size as
 *    ZWIL_PROBLEM_FILE_CHANGED, and neither is in a set. After ZwilAbortFileSearching only the
 *    sets proved before the stop are listed.
 *
 * Results and threads as for the problems list above: ZWIL_E_BUSY from the return of
 * ZwilExecFileSearch until ZwilIsActive gives 0, ERR_NO_ENGINE without an engine; any thread may
 * read the list, and since every record is read by its index there is no cursor to share.
 *
 * Reading the list once the search has ended:
 *
 *   char texts[8192];  (name NUL folded name NUL directory NUL)
 *   for (int32_t i = 0, n = zwil_record_count(); i < n; ++i) {
 *     ZwilRecord r = {.StructSize = sizeof r};
 *     if (zwil_record_get(i, &r, texts, sizeof texts) != ZWIL_OK) continue;  (SPACE: grow)
 *     const char* directory = texts + r.NameLength + r.FoldedNameLength + 2;
 *     printf("%u %s/%s\n", r.SetNumber, directory, texts);
 *   }
 */

/* One file of the list. The caller sets StructSize to sizeof(ZwilRecord) before each call; the
 * library fills the fields that fit in that size. */
typedef struct ZwilRecord {
  uint32_t StructSize;       /* set by the caller */
  uint32_t SetNumber;        /* 1-based, in the order of the list */
  int64_t Size;              /* bytes; 0 when not read */
  uint64_t CreationTime;     /* 100-ns steps since 1601-01-01 UTC; 0 when not read */
  uint64_t LastWriteTime;    /* same form */
  uint64_t LastAccessTime;   /* same form */
  uint32_t NameLength;       /* bytes of the name as the directory listing gave it */
  uint32_t FoldedNameLength; /* bytes of the name with ASCII A-Z lowered */
  uint32_t DirectoryLength;  /* bytes of the directory holding the file */
  uint32_t Reserved;         /* 0 */
  /* From version 5 on. Read with the size and times, at the moment the walk met the file; all
   * 0 when they were not read (the name criterion without details or a minimum size). */
  uint32_t LinkCount;  /* the file's number of names (hard links) */
  uint32_t Reserved2;  /* 0 */
  uint64_t Device;     /* the file system's device number (st_dev) */
  uint64_t Inode;      /* the file's inode number */
  uint64_t ChangeTime; /* the last change of the file's status, in the form of LastWriteTime */
} ZwilRecord;

ZWILSCAN_STATIC_ASSERT(sizeof(ZwilRecord) == 88, "ZwilRecord is 88 bytes");
ZWILSCAN_STATIC_ASSERT(offsetof(ZwilRecord, Size) == 8, "Size offset");
ZWILSCAN_STATIC_ASSERT(offsetof(ZwilRecord, NameLength) == 40, "NameLength offset");
ZWILSCAN_STATIC_ASSERT(offsetof(ZwilRecord, LinkCount) == 56, "LinkCount offset");
ZWILSCAN_STATIC_ASSERT(offsetof(ZwilRecord, Device) == 64, "Device offset");

/* The number of records in the list (0 or more); ZWIL_E_BUSY while a search runs. */
ZWILSCAN_API int32_t zwil_record_count(void);

/* The number of sets in the list, which is the SetNumber of its last record (0 or more);
 * ZWIL_E_BUSY while a search runs. */
ZWILSCAN_API int32_t zwil_set_count(void);

/* Copies record `index` (0 = the first) into *record, and its texts into
 * texts[0 .. texts_size): the name, the folded name and the directory, each followed by a NUL,
 * one after another (NameLength + FoldedNameLength + DirectoryLength + 3 bytes in all). texts
 * may be NULL when texts_size is 0: only *record is filled. When the texts do not fit,
 * *record is still filled (its lengths tell the size needed), texts receives an empty text if
 * texts_size is not 0, and the result is ZWIL_E_SPACE. ZWIL_E_ARGUMENT for a NULL record, a
 * StructSize below 4 bytes or a NULL texts with a size; ZWIL_E_RANGE for an index outside the
 * list; ZWIL_E_BUSY while a search runs. */
ZWILSCAN_API int32_t zwil_record_get(int32_t index, ZwilRecord* record, char* texts,
                                     uint32_t texts_size);

/* Copies up to `count` records from `first` on into records[0 .. count), each `record_size`
 * bytes apart (sizeof(ZwilRecord) for a caller built against this header), and their texts
 * into texts[0 .. texts_size): for each record in turn its name, folded name and directory,
 * each followed by a NUL, as zwil_record_get writes them, so that the texts of a record start
 * where those of the one before it end. The library fills the fields that fit in
 * min(record_size, sizeof(ZwilRecord)) bytes of each record and sets its StructSize to that
 * size. texts may be NULL when texts_size is 0: only the records are filled.
 *
 * Returns the number of records copied, 0 when `first` is the record count (the end of the
 * list) or `count` is 0. The copy stops early, after at least one record, at the first record
 * whose texts would not fit what is left of the buffer; the next call starts there. When not
 * even the texts of the first record fit, records[0] is still filled (its lengths tell the
 * size needed), texts receives an empty text if texts_size is not 0, and the result is
 * ZWIL_E_SPACE. ZWIL_E_ARGUMENT for a NULL records, a record_size below 4 bytes, a negative
 * count, or a NULL texts with a size; ZWIL_E_RANGE for a `first`
 * below 0 or past the record count; ZWIL_E_BUSY while a search runs. One call takes the
 * engine's locks once, so reading the list this way costs far less than a call per record:
 *
 *   ZwilRecord batch[256];
 *   char texts[65536];
 *   for (int32_t i = 0, got; (got = zwil_records_get(i, 256, batch, sizeof *batch, texts,
 *                                                     sizeof texts)) > 0; i += got) {
 *     const char* t = texts;
 *     for (int32_t k = 0; k < got; ++k) {
 *       printf("%u %s/%s\n", batch[k].SetNumber, t + batch[k].NameLength +
 *              batch[k].FoldedNameLength + 2, t);
 *       t += batch[k].NameLength + batch[k].FoldedNameLength + batch[k].DirectoryLength + 3;
 *     }
 *   }  (ZWIL_E_SPACE: grow texts to the first record's lengths and call again)
 */
ZWILSCAN_API int32_t zwil_records_get(int32_t first, int32_t count, ZwilRecord* records,
                                      uint32_t record_size, char* texts, uint32_t texts_size);

/* ==== Copies whatever their names =======================================================
 *
 * The three criteria of ZwilExecFileSearch all start from the file name. zwil_exec_search also
 * takes a fourth: the same size and the same bytes, whatever the names. */

/* Same size and same bytes, whatever the names (zwil_exec_search only). */
#define ZWIL_MATCH_BYTES 3

/* Starts a search as ZwilExecFileSearch does, and with ZWIL_MATCH_BYTES as a fourth mode. Modes
 * 0, 1 and 2 behave exactly as with ZwilExecFileSearch.
 *
 * ZWIL_MATCH_BYTES: files are grouped by size (a size that one file holds is never read), then
 * by their first block, and the sets are proved byte for byte as under ZWIL_MATCH_CONTENT, with
 * the same problems for files that cannot be read or that change. A file met under several
 * paths (hard links: one device and inode) is one member, listed under the first path met; a
 * set holds at least two distinct files. The sets are numbered in the order their first file
 * was met, their files in the order met. The grouping happens once the walk has ended, in
 * either kind, so the callback is never called; the records of ZwilGet*DuplicatedFileInfo are
 * those of the numbered sets, in the same order, and ZwilGetDuplicatedFileInfoSize counts them.
 * Sizes and times are read for every file, as with detail nonzero.
 *
 * 0 when the search thread was started; ZWIL_FAILED when the engine is busy or the thread could
 * not be started; ZWIL_E_ARGUMENT for a kind or mode outside the defined values (nothing is
 * changed); ERR_NO_ENGINE without an engine. */
ZWILSCAN_API int32_t zwil_exec_search(int32_t kind, int32_t mode, int32_t detail,
                                      SearchCallback callback);

/* Files smaller than `bytes` are not taken by the searches that follow, under every criterion
 * and whichever function starts them: like files the extension filter rejects, they are counted
 * in FileCount and nothing else is done with them. 0, the default, takes every file; 1 leaves out
 * empty files. While the minimum is above 0 every file's size and times are read, also under
 * the name criterion without details, and a file whose size cannot be read is not taken either
 * (ZWIL_PROBLEM_READ_ATTRIBUTES tells of it). The setting holds until it is changed; a new engine starts
 * at 0. ZWIL_OK; ZWIL_E_ARGUMENT below 0; ZWIL_E_BUSY while a search runs (until ZwilIsActive
 * gives 0); ERR_NO_ENGINE without an engine. */
ZWILSCAN_API int32_t zwil_set_minimum_size(int64_t bytes);

/* ==== Acting on proved copies =============================================================
 *
 * Functions that free the space a proved copy holds, keeping another file of its set. They need
 * no engine and may be called from any thread. Each file is given by its full path (of any
 * length) and by what it was when it was proved: the fields of its ZwilRecord. Between the proof
 * and the action seconds or hours may pass, so each function first checks, without following a
 * symbolic link, that both files are still the ones given (device, inode, size, last write and
 * status change time); when one is not, nothing is changed and the result is ZWIL_E_CHANGED.
 * A copy that is already the kept file (one device and inode) is never touched: the result is
 * ZWIL_SAME_FILE. No function follows a symbolic link or makes one.
 *
 * A new name for the kept file moves its status change time. After a link made, the function
 * writes the kept file's new change time into *kept_identity, so that the next copy of a set
 * can be acted on with the same identity; the other fields and the other results leave it as it
 * was. */

/* A file as it was proved: the fields of its ZwilRecord with these names. */
typedef struct ZwilFileIdentity {
  uint64_t Device;
  uint64_t Inode;
  int64_t Size;
  uint64_t LastWriteTime; /* 100-ns steps since 1601-01-01 UTC */
  uint64_t ChangeTime;    /* same form */
} ZwilFileIdentity;

#define ZWIL_SAME_FILE 1 /* the two paths name one file already: nothing was done */

#define ZWIL_E_CHANGED (-6)      /* a file is gone or no longer the one given */
#define ZWIL_E_UNSUPPORTED (-7)  /* the file system cannot make the link or share the blocks */
#define ZWIL_E_CROSS_DEVICE (-8) /* the two files are on different file systems */
#define ZWIL_E_DIFFERS (-9)      /* the bytes were no longer equal when blocks were to be shared */
#define ZWIL_E_SYSTEM (-10)      /* the system refused; errno tells why */

/* ZWIL_OK while `path` names the file `expected` describes (not following a last symbolic
 * link), ZWIL_E_CHANGED when it names another file or none, ZWIL_E_SYSTEM when it cannot be
 * looked at, ZWIL_E_ARGUMENT for a NULL argument. Changes nothing; a caller that moves the
 * file by other means (the desktop trash) asks this just before. */
ZWILSCAN_API int32_t zwil_check_file(const char* path, const ZwilFileIdentity* expected);

/* Removes `copy` after checking that both `kept` and `copy` are the files given, and that they
 * are two files. ZWIL_OK, ZWIL_SAME_FILE, ZWIL_E_CHANGED, ZWIL_E_SYSTEM, ZWIL_E_ARGUMENT. */
ZWILSCAN_API int32_t zwil_delete_copy(const char* kept, ZwilFileIdentity* kept_identity,
                                      const char* copy, const ZwilFileIdentity* copy_identity);

/* Replaces `copy` with a hard link to `kept`. The link is made under a new name in the copy's
 * directory and then renamed over the copy, so that the copy's name always names either the
 * old copy or the complete link; the old copy is removed only while it is still the file
 * given. Never across file systems (ZWIL_E_CROSS_DEVICE), never a symbolic link instead.
 * ZWIL_OK, ZWIL_SAME_FILE, ZWIL_E_CHANGED, ZWIL_E_CROSS_DEVICE, ZWIL_E_UNSUPPORTED (the file
 * system has no hard links, or the kept file has as many as it can hold), ZWIL_E_SYSTEM,
 * ZWIL_E_ARGUMENT. */
ZWILSCAN_API int32_t zwil_link_copy(const char* kept, ZwilFileIdentity* kept_identity,
                                    const char* copy, const ZwilFileIdentity* copy_identity);

/* Makes `copy` share the blocks of `kept` through the kernel's compare-and-share
 * (FIDEDUPERANGE), which shares only where the bytes are equal at that moment. Both files keep
 * their names, inodes and bytes. ZWIL_OK, ZWIL_SAME_FILE, ZWIL_E_CHANGED, ZWIL_E_DIFFERS (some
 * bytes differ now: those blocks were left as they were), ZWIL_E_UNSUPPORTED (the file system
 * cannot share blocks: the copy is left as it is), ZWIL_E_CROSS_DEVICE, ZWIL_E_SYSTEM,
 * ZWIL_E_ARGUMENT. */
ZWILSCAN_API int32_t zwil_share_blocks(const char* kept, ZwilFileIdentity* kept_identity,
                                       const char* copy, const ZwilFileIdentity* copy_identity);

#ifdef __cplusplus
}
#endif

#endif /* ZWILSCAN_H */
