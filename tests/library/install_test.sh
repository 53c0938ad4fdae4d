#!/bin/sh
# The installed package as a caller outside the tree gets it: installs the
# build into a fresh prefix, checks what is there (headers, static and shared
# library with its SONAME, no command-line layer inside, only the public
# interface exported), then builds a consumer project against the prefix
# with CMake (shared and static, C and C++) and with pkg-config, runs each on
# every bundled example and compares its output with the kantel program's.
#
#   install_test.sh <build dir> <source dir> <kantel program>
set -eu
build=$1 src=$2 kantel=$3
command -v pkg-config >/dev/null || { echo "skipped: pkg-config missing (apt-get install pkg-config)"; exit 77; }
command -v nm >/dev/null || { echo "skipped: nm missing (apt-get install binutils)"; exit 77; }
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kantel-install-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
fail() { echo "install_test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
for h in compile.h outputs.h options.h codes.h code_list.h version.h export.h kantel.h; do
  [ -f "$prefix/include/kantel/$h" ] || fail "include/kantel/$h not installed"
done
pc=$(find "$prefix" -name kantel.pc)
[ -n "$pc" ] || fail "kantel.pc not installed"
libdir=$(dirname "$(dirname "$pc")")
[ -f "$libdir/libkantel.a" ] || fail "libkantel.a not installed"
[ -f "$libdir/cmake/kantel/kantelConfig.cmake" ] || fail "the CMake package is not installed"
shared=$(readlink -f "$libdir/libkantel.so")
soname=$(objdump -p "$shared" | awk '$1 == "SONAME" { print $2 }')
major=$(sed -n 's/^#define KANTEL_VERSION_MAJOR \([0-9]*\)$/\1/p' "$src/include/kantel/version.h")
[ "$soname" = "libkantel.so.$major" ] || fail "SONAME '$soname', not libkantel.so.$major"
[ -L "$libdir/libkantel.so.$major" ] || fail "no link libkantel.so.$major"
# Every program installed has its manual page: `man kantel-studio` too.
for program in "$prefix"/bin/*; do
  name=$(basename "$program")
  [ -f "$prefix/share/man/man1/$name.1" ] || fail "$name is installed without its manual page"
done

# The command line is the program's: none of it is in the library.
if nm -C "$libdir/libkantel.a" 2>/dev/null | grep -E ' [TDR] (kantel::)?(kantel_main|kUsage|kBanner)\b'; then
  fail "the command-line layer is in libkantel.a"
fi
# The shared library shows the public interface and nothing else of kantel.
extra=$(nm -DC --defined-only "$shared" | awk '{ $1 = ""; $2 = ""; print }' | sed 's/^ *//' |
  grep -E '^(kantel::|kantel_)' |
  grep -vE '^kantel::(compile|parse_switches|code_name|code_named|version)\(' |
  grep -vE '^kantel_(version|code_name|options_|compile|result_|file_|diagnostic_|track_|event_)' || true)
[ -z "$extra" ] || fail "exported beyond the interface: $extra"

cmake -S "$src/tests/library/consumer" -B "$scratch/consumer" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$scratch/consumer" >/dev/null
cflags=$(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --cflags kantel)
libs=$(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --libs kantel)
# shellcheck disable=SC2086
cc -std=c11 $cflags "$src/tests/library/consumer/consumer.c" $libs -Wl,-rpath,"$libdir" \
  -o "$scratch/consumer_pkgconfig"

for score in "$src"/examples/*.mml; do
  "$kantel" "$score" "$scratch/want.mid" >/dev/null
  for consumer in consumer/consumer_c consumer/consumer_c_static consumer/consumer_cpp consumer_pkgconfig; do
    "$scratch/$consumer" "$score" "$scratch/got.mid" || fail "$consumer failed on $score"
    cmp -s "$scratch/want.mid" "$scratch/got.mid" || fail "$consumer: $score differs from the program's"
  done
done
# The static build has no dependency on the shared library.
if objdump -p "$scratch/consumer/consumer_c_static" | grep -q 'NEEDED.*libkantel'; then
  fail "consumer_c_static needs libkantel.so"
fi
objdump -p "$scratch/consumer/consumer_c" | grep -q "NEEDED.*libkantel.so.$major" ||
  fail "consumer_c does not use the shared library"
echo "install_test: the package builds and runs its consumers"
