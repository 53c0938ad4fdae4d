/* consumer <score> <output>: compiles the score, read from disk by the
   library, and writes the MIDI file; the diagnostics go to standard error. */
#include <stdio.h>

#include <kantel/kantel.h>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  kantel_options* options = kantel_options_new();
  kantel_options_set_flags(options, KANTEL_READ_DISK);
  kantel_result* r = kantel_compile(argv[1], NULL, 0, options);
  kantel_options_free(options);
  for (size_t i = 0; i < kantel_diagnostic_count(r); ++i)
    fprintf(stderr, "%s:%d: %s\n", kantel_diagnostic_file(r, i), kantel_diagnostic_line(r, i),
            kantel_diagnostic_message(r, i));
  size_t size = 0;
  const uint8_t* midi = kantel_result_midi(r, &size);
  FILE* out = fopen(argv[2], "wb");
  int ok = kantel_result_status(r) == KANTEL_OK && out && fwrite(midi, 1, size, out) == size;
  if (out) fclose(out);
  kantel_result_free(r);
  return ok ? 0 : 1;
}
