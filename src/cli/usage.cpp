/*
 * Holds the program's two fixed texts, each joined from adjacent literals when compiled, so they
 * need no setup at run time.
 */
#include "cli/usage.h"

#include "kantel/version.h"

namespace kantel {

// The version macro must expand to a string literal to join its neighbours. The const pointers
// have external linkage only because the header declares them extern first; without that include
// other files could not link to them.
const char* const kBanner = "Kantel Compiler Ver" KANTEL_VERSION_SHORT " (DOS version)\n";

const char* const kUsage =
    "\nUsage: kantel [switches] filename[.mml] [filename.mid]\n"
    "  (switches) -f  : Output format 0 file\n"
    "             -tn : Transpose\n"
    "             -x  : Swap >,<\n"
    "             -v  : Swap ),(\n"
    "             -m  : Not assume MS-kanji code in strings (toggle)\n"
    "             -w  : Only warning on unrecognized symbols\n"
    "             -c  : Classic undocumented behavior\n"
    "             -Idir : Look for include files in dir too\n"
    "             --seed n : Seed of the random velocity spread\n"
    "             --lint : Warn about probable mistakes\n"
    "             --map : Also write the source map (filename.map.json)\n"
    "             --message-format=gnu : Messages as file:line:col: on stderr\n"
    "             --  : The names that follow are file names\n"
    "             --help, --version\n";

}  // namespace kantel
