/* The benchmark's floor: the least a compiler process must do.
 *
 *   floor SOURCE SIZE OUTPUT
 *
 * reads SOURCE whole into memory and writes a file OUTPUT of SIZE bytes,
 * in one process started like any other, so its time is the process start
 * plus the reading and writing that no compiler of the score can avoid. */
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char **argv) {
  if (argc != 4) {
    fputs("usage: floor SOURCE SIZE OUTPUT\n", stderr);
    return 2;
  }
  FILE *in = fopen(argv[1], "rb");
  if (!in) {
    perror(argv[1]);
    return 1;
  }
  size_t cap = 1 << 16, len = 0, got;
  char *src = malloc(cap);
  while (src && (got = fread(src + len, 1, cap - len, in)) > 0) {
    len += got;
    if (len == cap) src = realloc(src, cap *= 2);
  }
  fclose(in);
  size_t size = strtoull(argv[2], NULL, 10);
  char *out = calloc(size ? size : 1, 1);
  FILE *f = fopen(argv[3], "wb");
  if (!src || !out || !f || fwrite(out, 1, size, f) != size || fclose(f)) {
    perror(argv[3]);
    return 1;
  }
  free(src);
  free(out);
  return 0;
}
