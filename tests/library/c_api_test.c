/* The C interface from C: every bundled example compiled from memory gives
   the bytes the kantel program writes, under several switch sets; an error
   comes back as a diagnostic with its code, file, line and column; events
   carry their keys, channels and places; a malformed switch is refused with
   its code. Run as: c_api_test <kantel program> <examples folder>. */
#define _POSIX_C_SOURCE 200809L
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "kantel/kantel.h"

/* Checks run one after another against one shared failure count: a failed check is printed and
   counted, and the run goes on, so a single run shows every mismatch. The first test sets the
   library against the program itself, both fed from the same folder, while the others compile
   short songs held in strings and compare the results with values written out here. Each test
   frees the options and results it makes, so the tests share nothing but the count, which main
   turns into the exit status. */
static int failures = 0;

/* The condition's text is printed through %s, so a percent sign in it is not taken as a format.
   The loop that runs once makes the macro a single statement, and it never leaves the calling
   function. */
#define CHECK(cond, ...)                                 \
  do {                                                   \
    if (!(cond)) {                                       \
      ++failures;                                        \
      fprintf(stderr, "%s:%d: %s: ", __FILE__, __LINE__, #cond); \
      fprintf(stderr, __VA_ARGS__);                      \
      fputc('\n', stderr);                               \
    }                                                    \
  } while (0)

typedef struct {
  char* bytes;
  size_t size;
} buffer;

/* A file that cannot be opened gives NULL and size 0; otherwise the caller frees the bytes. */
static buffer read_file(const char* path) {
  buffer b = {NULL, 0};
  FILE* f = fopen(path, "rb");
  if (!f) return b;
  size_t room = 1 << 16;
  b.bytes = malloc(room);
  size_t got;
  while (b.bytes && (got = fread(b.bytes + b.size, 1, room - b.size, f)) > 0) {
    b.size += got;
    /* Growing as soon as the buffer is full keeps the next fread from asking for 0 bytes, which
       would end the loop early. A file of 100000 bytes fills the first 65536, doubles the room to
       131072 and then reads the other 34464. */
    if (b.size == room) b.bytes = realloc(b.bytes, room *= 2);
  }
  fclose(f);
  return b;
}

/* The examples folder in memory: every file under its own name. */
typedef struct {
  kantel_file files[64];
  char* names[64];
  size_t count;
} folder;

static void load_folder(folder* f, const char* dir) {
  DIR* d = opendir(dir);
  struct dirent* e;
  f->count = 0;
  while (d && (e = readdir(d)) != NULL && f->count < 64) {
    size_t n = strlen(e->d_name);
    /* At least one character must stand before ".mml": "a.mml" has length 5 and passes, a bare
       ".mml" does not. */
    if (n < 5 || strcmp(e->d_name + n - 4, ".mml") != 0) continue;
    char path[4096];
    snprintf(path, sizeof path, "%s/%s", dir, e->d_name);
    buffer b = read_file(path);
    f->names[f->count] = strdup(e->d_name);
    /* The entry shares its name pointer with names[], so the name is freed once, through names[]. */
    f->files[f->count] = (kantel_file){f->names[f->count], b.bytes, b.size};
    ++f->count;
  }
  if (d) closedir(d);
}

/* The kantel program's output for `name` under `switches`, written into
   `scratch`. */
static buffer program_output(const char* kantel, const char* dir, const char* name,
                             const char* switches, const char* scratch) {
  char out[4096], command[16384];
  snprintf(out, sizeof out, "%s/out.mid", scratch);
  /* An output left by an earlier call must not be taken for this one's if the program writes
     nothing. */
  remove(out);
  /* The paths are quoted so that blanks in them survive, but the switches are not: the shell has
     to split "-t 2 -x" into three arguments. */
  snprintf(command, sizeof command, "'%s' %s '%s/%s' '%s' > /dev/null", kantel, switches, dir,
           name, out);
  buffer none = {NULL, 0};
  if (system(command) != 0) return none;
  buffer b = read_file(out);
  remove(out);
  return b;
}

static void examples_match_the_program(const char* kantel, const char* dir, const char* scratch) {
  /* Both tables hold the same switches under the same index, as separate arguments for the library
     and as typed text for the shell, so they must be changed together. NULL ends each list; the
     first one counts as 0 switches. */
  static const char* const sets[][4] = {{NULL}, {"-f", NULL}, {"-t", "2", "-x", NULL}};
  static const char* const typed[] = {"", "-f", "-t 2 -x"};
  folder f;
  load_folder(&f, dir);
  /* Without this check an empty or wrong folder would pass, as the loops below would compare
     nothing. */
  CHECK(f.count >= 3, "examples found in %s: %zu", dir, f.count);
  for (size_t s = 0; s < 3; ++s) {
    kantel_options* options = kantel_options_new();
    size_t n = 0;
    while (sets[s][n]) ++n;
    CHECK(kantel_options_parse(options, sets[s], n) == KANTEL_OK, "%s",
          kantel_options_error(options));
    for (size_t i = 0; i < f.count; ++i) {
      buffer want = program_output(kantel, dir, f.names[i], typed[s], scratch);
      kantel_result* r = kantel_compile(f.names[i], f.files, f.count, options);
      size_t size = 0;
      const uint8_t* midi = kantel_result_midi(r, &size);
      CHECK(want.size > 0, "%s %s: the program wrote nothing", f.names[i], typed[s]);
      CHECK(kantel_result_status(r) == KANTEL_OK, "%s %s", f.names[i], typed[s]);
      /* The sizes are compared first, so memcmp does not read past the shorter buffer. */
      CHECK(size == want.size && memcmp(midi, want.bytes, size) == 0,
            "%s %s: %zu bytes, the program's %zu", f.names[i], typed[s], size, want.size);
      CHECK(kantel_track_count(r) > 0 && kantel_track_name(r, 0)[0] != '\0', "%s", f.names[i]);
      kantel_result_free(r);
      free(want.bytes);
    }
    kantel_options_free(options);
  }
  for (size_t i = 0; i < f.count; ++i) {
    free(f.names[i]);
    /* The cast drops the const of the interface's field; the bytes came from read_file and belong
       to this folder. */
    free((char*)f.files[i].bytes);
  }
}

static void an_error_is_a_diagnostic(void) {
  const char* song = "A c\nA [d e\n";
  kantel_file files[] = {{"song.mml", song, strlen(song)}};
  kantel_options* options = kantel_options_new();
  kantel_options_set_flags(options, KANTEL_POSITIONS);
  kantel_result* r = kantel_compile("song.mml", files, 1, options);
  /* The result is read only after the options are gone, so it must not depend on them. */
  kantel_options_free(options);
  /* Starting at 1 shows that the call itself sets the size to 0. */
  size_t size = 1;
  CHECK(kantel_result_status(r) == KANTEL_FAILED, "status");
  CHECK(kantel_result_midi(r, &size) == NULL && size == 0, "no MIDI after a failure");
  CHECK(kantel_diagnostic_count(r) == 1, "%zu diagnostics", kantel_diagnostic_count(r));
  CHECK(kantel_diagnostic_severity(r, 0) == KANTEL_ERROR, "severity");
  CHECK(kantel_diagnostic_code(r, 0) == kantel_code_loop_end_missing, "code %d",
        kantel_diagnostic_code(r, 0));
  CHECK(strcmp(kantel_code_name(kantel_diagnostic_code(r, 0)), "loop_end_missing") == 0, "name");
  CHECK(strcmp(kantel_diagnostic_message(r, 0), "loop end ']' is missing") == 0, "%s",
        kantel_diagnostic_message(r, 0));
  CHECK(strcmp(kantel_diagnostic_file(r, 0), "song.mml") == 0, "file");
  CHECK(kantel_diagnostic_line(r, 0) == 2 && kantel_diagnostic_column(r, 0) == 3, "at %d:%d",
        kantel_diagnostic_line(r, 0), kantel_diagnostic_column(r, 0));
  const char* console = kantel_result_console(r, &size);
  CHECK(strstr(console, "loop end ']' is missing") != NULL, "console: %s", console);
  /* Out of range: nothing, and no crash. */
  CHECK(kantel_diagnostic_message(r, 1) == NULL && kantel_diagnostic_line(r, 7) == 0, "range");
  CHECK(kantel_track_name(r, 99) == NULL && kantel_event_track(r, 0) == -1, "range");
  kantel_result_free(r);
}

static void events_carry_keys_and_places(void) {
  const char* song = "A o4 l4 c d\nA C2 [e]2\n";
  kantel_file files[] = {{"song.mml", song, strlen(song)}};
  kantel_options* options = kantel_options_new();
  kantel_options_set_flags(options, KANTEL_POSITIONS | KANTEL_FORMAT0);
  CHECK(kantel_options_flags(options) == (KANTEL_POSITIONS | KANTEL_FORMAT0), "flags");
  kantel_result* r = kantel_compile("song.mml", files, 1, options);
  kantel_options_free(options);
  CHECK(kantel_result_status(r) == KANTEL_OK, "status");
  /* Each note sounds and ends: on and off (a note-on of velocity 0). */
  static const struct {
    int status, key, line, column;
  } want[] = {{0x90, 60, 1, 9}, {0x90, 60, 1, 9}, {0x90, 62, 1, 11}, {0x90, 62, 1, 11},
              {0x91, 64, 2, 7}, {0x91, 64, 2, 7}, {0x91, 64, 2, 7}, {0x91, 64, 2, 7}};
  size_t notes = 0;
  for (size_t i = 0; i < kantel_event_count(r); ++i) {
    /* Events without a key, such as controllers, are passed over. */
    if (kantel_event_key(r, i) < 0) continue;
    int line = 0, column = 0;
    int file = kantel_event_position(r, i, 0, &line, &column);
    CHECK(notes < 8, "more notes than written");
    /* CHECK does not stop the loop, so this keeps want[notes] inside its eight entries. */
    if (notes >= 8) break;
    CHECK(kantel_event_status_byte(r, i) == want[notes].status &&
              kantel_event_key(r, i) == want[notes].key && file == 0 &&
              line == want[notes].line && column == want[notes].column,
          "note %zu: %02x key %d at %d:%d:%d", notes, kantel_event_status_byte(r, i),
          kantel_event_key(r, i), file, line, column);
    ++notes;
  }
  CHECK(notes == 8, "%zu notes", notes);
  kantel_result_free(r);
}

/* Nothing given is no crash: no files, no options, no result. */
static void nothing_given_is_no_crash(void) {
  /* A count of 3 with a NULL array must be taken as no files. */
  kantel_result* r = kantel_compile("gone.mml", NULL, 3, NULL);
  CHECK(kantel_result_status(r) == KANTEL_FAILED, "status");
  CHECK(kantel_diagnostic_count(r) == 1 &&
            kantel_diagnostic_code(r, 0) == kantel_code_source_not_found,
        "code %d", kantel_diagnostic_code(r, 0));
  kantel_result_free(r);
  size_t size = 7;
  CHECK(kantel_result_status(NULL) == KANTEL_FAILED && kantel_result_midi(NULL, &size) == NULL &&
            size == 0 && kantel_diagnostic_count(NULL) == 0 && kantel_file_name(NULL, 0) == NULL,
        "a NULL result");
  CHECK(strcmp(kantel_result_console(NULL, &size), "") == 0 && size == 0, "console of NULL");
  kantel_result_free(NULL);
  CHECK(kantel_options_parse(NULL, NULL, 0) == KANTEL_FAILED, "NULL options");
  CHECK(strcmp(kantel_code_name(-5), "") == 0 && strcmp(kantel_code_name(99), "") == 0, "names");
}

static void a_malformed_switch_is_refused(void) {
  kantel_options* options = kantel_options_new();
  const char* bad[] = {"-f", "-q"};
  CHECK(kantel_options_parse(options, bad, 2) == KANTEL_FAILED, "refused");
  CHECK(strcmp(kantel_options_error(options), "unknown switch 'q'") == 0, "%s",
        kantel_options_error(options));
  CHECK(kantel_options_error_code(options) == kantel_code_unknown_switch, "code");
  /* "-3" has to be read as the value of "-t", not as a switch of its own. */
  const char* good[] = {"--lint", "-t", "-3"};
  CHECK(kantel_options_parse(options, good, 3) == KANTEL_OK, "accepted");
  CHECK(kantel_options_error_code(options) == 0 && kantel_options_error(options)[0] == '\0',
        "error cleared");
  /* Exactly this flag: the list refused before must leave none behind. */
  CHECK(kantel_options_flags(options) == KANTEL_LINT, "flags %u", kantel_options_flags(options));
  kantel_options_free(options);
  CHECK(strcmp(kantel_version(), KANTEL_VERSION_STRING) == 0, "version %s", kantel_version());
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: c_api_test <kantel program> <examples folder>\n");
    return 2;
  }
  /* mkdtemp replaces the X's in place, so the template is a writable array, and dir points into
     whichever array was used. */
  char scratch[] = "/tmp/kantel-c-api-XXXXXX";
  const char* tmp = getenv("TMPDIR");
  char scratch_in_tmp[4096];
  snprintf(scratch_in_tmp, sizeof scratch_in_tmp, "%s/kantel-c-api-XXXXXX", tmp ? tmp : "/tmp");
  char* dir = mkdtemp(tmp ? scratch_in_tmp : scratch);
  if (!dir) return 2;
  examples_match_the_program(argv[1], argv[2], dir);
  an_error_is_a_diagnostic();
  events_carry_keys_and_places();
  a_malformed_switch_is_refused();
  nothing_given_is_no_crash();
  /* rmdir removes only an empty folder, which is why program_output deletes out.mid after reading
     it. */
  rmdir(dir);
  if (failures) fprintf(stderr, "%d checks failed\n", failures);
  return failures ? 1 : 0;
}
