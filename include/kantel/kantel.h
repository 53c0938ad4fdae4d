/* kantel for C and any language that calls C (Python's ctypes, a WebAssembly
   host): compiles a score given as named files in memory into a Standard
   MIDI File. The result is opaque and read through accessors; every string
   and byte array it hands out lives as long as the result, until
   kantel_result_free(). No C++ type crosses this interface and no function
   throws; an index out of range gives 0, -1 or NULL, never a crash.

   A whole use of it (the tests build and run this example):

     #include <stdio.h>
     #include <string.h>
     #include <kantel/kantel.h>

     int main(void) {
       const char* song = "#include \"bass.mml\"\nA o4 l8 cdefgab>c\n";
       const char* bass = "B o2 C17 c2 g2\n";
       kantel_file files[2] = {{"song.mml", song, strlen(song)},
                               {"bass.mml", bass, strlen(bass)}};
       kantel_options* options = kantel_options_new();
       kantel_options_set_flags(options, KANTEL_LINT);
       kantel_result* r = kantel_compile("song.mml", files, 2, options);
       kantel_options_free(options);
       if (!r) return 2;
       for (size_t i = 0; i < kantel_diagnostic_count(r); ++i)
         printf("%s:%d:%d: %s [%s]\n", kantel_diagnostic_file(r, i),
                kantel_diagnostic_line(r, i), kantel_diagnostic_column(r, i),
                kantel_diagnostic_message(r, i),
                kantel_code_name(kantel_diagnostic_code(r, i)));
       int status = kantel_result_status(r);
       size_t size = 0;
       kantel_result_midi(r, &size);
       printf("status %d, %zu bytes of MIDI, %zu tracks\n", status, size,
              kantel_track_count(r));
       kantel_result_free(r);
       return status == KANTEL_OK ? 0 : 1;
     }
*/
#ifndef KANTEL_KANTEL_H
#define KANTEL_KANTEL_H

#include <stddef.h>
#include <stdint.h>

#include "kantel/code_list.h"
#include "kantel/export.h"
#include "kantel/version.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The version of the library linked, as KANTEL_VERSION_STRING ("5.29.0"). */
KANTEL_API const char* kantel_version(void);

/* One file of a compilation, named as the score names it. */
typedef struct kantel_file {
  const char* name;  /* "song.mml", NUL-terminated */
  const char* bytes; /* its content, `size` bytes (NULs allowed) */
  size_t size;
} kantel_file;

/* What a compilation ended with: the kantel program's exit status. */
enum kantel_status { KANTEL_OK = 0, KANTEL_FAILED = 1 };

enum kantel_severity { KANTEL_ERROR = 0, KANTEL_WARNING = 1 };

/* What a diagnostic is about; the numbers are kantel::Code's and stay from
   one version to the next. kantel_code_name() gives the name as text. */
#define KANTEL_C_ERROR(name, n) kantel_code_##name = n,
#define KANTEL_C_WARNING(name, n) kantel_code_##name = 100 + n,
#define KANTEL_C_SHARED(name, n)
#define KANTEL_C_LINT(name, n) kantel_code_##name = 200 + n,
#define KANTEL_C_RUN(name, n) kantel_code_##name = 300 + n,
enum kantel_code {
  kantel_code_none = 0,
  KANTEL_ERRORS(KANTEL_C_ERROR) KANTEL_WARNINGS(KANTEL_C_WARNING, KANTEL_C_SHARED)
      KANTEL_LINTS(KANTEL_C_LINT) KANTEL_RUN_CODES(KANTEL_C_RUN)
};
#undef KANTEL_C_ERROR
#undef KANTEL_C_WARNING
#undef KANTEL_C_SHARED
#undef KANTEL_C_LINT
#undef KANTEL_C_RUN

/* A code's name, such as "loop_end_missing"; "" for none or an unknown number. */
KANTEL_API const char* kantel_code_name(int code);

/* The switches of the kantel program as flags; each is off by default. */
enum kantel_flag {
  KANTEL_FORMAT0 = 1 << 0,        /* "-f": one merged track (format 0) */
  KANTEL_SWAP_OCTAVE = 1 << 1,    /* "-x": ">" and "<" exchanged */
  KANTEL_SWAP_VELOCITY = 1 << 2,  /* "-v": ")" and "(" exchanged */
  KANTEL_NO_SHIFT_JIS = 1 << 3,   /* "-m": no Shift-JIS lead bytes in strings */
  KANTEL_WARN_ONLY = 1 << 4,      /* "-w": unknown characters only warn */
  KANTEL_CLASSIC = 1 << 5,        /* "-c": older handling of comments, macro texts */
  KANTEL_LINT = 1 << 6,           /* "--lint": warn about probable mistakes */
  KANTEL_GNU_MESSAGES = 1 << 7,   /* "--message-format=gnu": messages in
                                     kantel_result_errors() */
  KANTEL_POSITIONS = 1 << 8,      /* every event with the command that wrote it */
  KANTEL_READ_DISK = 1 << 9       /* files not given are read from disk */
};

/* How to compile; NULL in kantel_compile() means the defaults. */
typedef struct kantel_options kantel_options;

/* New options with the defaults; NULL when out of memory. */
KANTEL_API kantel_options* kantel_options_new(void);
KANTEL_API void kantel_options_free(kantel_options* options);
/* Sets the flags (kantel_flag values or-ed), replacing those set before. */
KANTEL_API void kantel_options_set_flags(kantel_options* options, unsigned flags);
KANTEL_API unsigned kantel_options_flags(const kantel_options* options);
/* "-t": semitones added to every note; the low 16 bits are kept. */
KANTEL_API void kantel_options_set_transpose(kantel_options* options, int semitones);
/* "--seed": the seed of the random velocity spread (else the clock's). */
KANTEL_API void kantel_options_set_seed(kantel_options* options, uint32_t seed);
/* "-I": one more directory to look for include files in, after those before. */
KANTEL_API int kantel_options_add_include_dir(kantel_options* options, const char* dir);
/* Reads `count` switches as the kantel program's command line gives them
   ({"-f", "-t", "2", "--lint"}) into the options, from the defaults. Returns
   KANTEL_OK, or KANTEL_FAILED for a malformed switch or a file name among
   them; kantel_options_error() then says why. */
KANTEL_API int kantel_options_parse(kantel_options* options, const char* const* args,
                                    size_t count);
/* The last refusal of kantel_options_parse(): its words ("unknown switch
   'q'") and its code; "" and 0 when there was none. */
KANTEL_API const char* kantel_options_error(const kantel_options* options);
KANTEL_API int kantel_options_error_code(const kantel_options* options);

typedef struct kantel_result kantel_result;

/* Compiles `main_name`, looked up among `files` (and on disk with
   KANTEL_READ_DISK). Nothing is printed, written or read from the process's
   environment. NULL only when out of memory; a score that fails gives a
   result with KANTEL_FAILED. */
KANTEL_API kantel_result* kantel_compile(const char* main_name, const kantel_file* files,
                                         size_t file_count, const kantel_options* options);
KANTEL_API void kantel_result_free(kantel_result* result);

KANTEL_API int kantel_result_status(const kantel_result* result);
/* The Standard MIDI File (none after a failure); its size into *size. */
KANTEL_API const uint8_t* kantel_result_midi(const kantel_result* result, size_t* size);
/* The console text as the program prints it, without the banner. */
KANTEL_API const char* kantel_result_console(const kantel_result* result, size_t* size);
/* With KANTEL_GNU_MESSAGES: the messages as the program writes them to
   standard error. */
KANTEL_API const char* kantel_result_errors(const kantel_result* result, size_t* size);

/* The files read: 0 the main source, then each include file as named. */
KANTEL_API size_t kantel_file_count(const kantel_result* result);
KANTEL_API const char* kantel_file_name(const kantel_result* result, size_t i);

/* Every error and warning shown, in order. */
KANTEL_API size_t kantel_diagnostic_count(const kantel_result* result);
KANTEL_API int kantel_diagnostic_severity(const kantel_result* result, size_t i);
KANTEL_API int kantel_diagnostic_code(const kantel_result* result, size_t i);
KANTEL_API const char* kantel_diagnostic_message(const kantel_result* result, size_t i);
/* The main source as named, an include file where it was found; "" when the
   message names none. */
KANTEL_API const char* kantel_diagnostic_file(const kantel_result* result, size_t i);
/* 1-based line and byte column; 0 when not known. */
KANTEL_API int kantel_diagnostic_line(const kantel_result* result, size_t i);
KANTEL_API int kantel_diagnostic_column(const kantel_result* result, size_t i);

/* One per compiled track, in order: its name ("A", "1A"), length in steps
   and title. */
KANTEL_API size_t kantel_track_count(const kantel_result* result);
KANTEL_API const char* kantel_track_name(const kantel_result* result, size_t i);
KANTEL_API int32_t kantel_track_steps(const kantel_result* result, size_t i);
KANTEL_API const char* kantel_track_title(const kantel_result* result, size_t i);

/* With KANTEL_POSITIONS: one per event of the MIDI file, in file order. */
KANTEL_API size_t kantel_event_count(const kantel_result* result);
/* The track chunk (0 the first), the absolute step, the byte offset of the
   event in the MIDI file, its status byte (also under running status), and
   the key of a note on or off (-1 for other events). */
KANTEL_API int kantel_event_track(const kantel_result* result, size_t i);
KANTEL_API int32_t kantel_event_step(const kantel_result* result, size_t i);
KANTEL_API uint32_t kantel_event_offset(const kantel_result* result, size_t i);
KANTEL_API int kantel_event_status_byte(const kantel_result* result, size_t i);
KANTEL_API int kantel_event_key(const kantel_result* result, size_t i);
/* Where the command that wrote it stands (in a macro: in its definition),
   or with `call` nonzero the macro call that brought it: the file's index
   (as kantel_file_name() numbers them; -1 none), its 1-based line and byte
   column. Returns the file's index. */
KANTEL_API int kantel_event_position(const kantel_result* result, size_t i, int call, int* line,
                                     int* column);

#ifdef __cplusplus
}
#endif

#endif
