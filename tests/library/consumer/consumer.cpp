// consumer_cpp <score> <output>: the same through the C++ interface.
#include <cstdio>
#include <fstream>

#include <kantel/compile.h>

// Has the library read the score from disk, passing no files in memory, then prints each
// diagnostic with its code's name and writes the MIDI bytes. Wrong usage exits with 2, a failed
// compile with 1.
int main(int argc, char** argv) {
  if (argc != 3) return 2;
  kantel::CompileOptions options;
  options.read_disk = true;
  kantel::CompileResult r = kantel::compile(argv[1], {}, options);
  for (const kantel::Diagnostic& d : r.diagnostics)
    std::fprintf(stderr, "%s:%d: %s [%s]\n", d.file.c_str(), d.line, d.message.c_str(),
                 kantel::code_name(d.code));
  std::ofstream(argv[2], std::ios::binary)
      .write(reinterpret_cast<const char*>(r.midi.data()), static_cast<std::streamsize>(r.midi.size()));
  return r.status == kantel::Status::ok ? 0 : 1;
}
