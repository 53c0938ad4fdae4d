"""The C interface from Python through ctypes (nothing but the standard
library): the bundled examples compiled from memory give the kantel
program's bytes, an error comes back as a diagnostic with its code and
place, and events carry their keys and places.

Run as: ctypes_test.py <libkantel.so> <kantel program> <examples folder>
"""
import ctypes
import os
import subprocess
import sys
import tempfile
import unittest

LIB, KANTEL, EXAMPLES = sys.argv[1:4]


class File(ctypes.Structure):
    _fields_ = [("name", ctypes.c_char_p), ("bytes", ctypes.c_char_p), ("size", ctypes.c_size_t)]


def load(path):
    k = ctypes.CDLL(path)
    sigs = {
        "kantel_version": (ctypes.c_char_p, []),
        "kantel_code_name": (ctypes.c_char_p, [ctypes.c_int]),
        "kantel_options_new": (ctypes.c_void_p, []),
        "kantel_options_free": (None, [ctypes.c_void_p]),
        "kantel_options_set_flags": (None, [ctypes.c_void_p, ctypes.c_uint]),
        "kantel_options_parse": (ctypes.c_int, [ctypes.c_void_p, ctypes.POINTER(ctypes.c_char_p), ctypes.c_size_t]),
        "kantel_options_error": (ctypes.c_char_p, [ctypes.c_void_p]),
        "kantel_compile": (ctypes.c_void_p, [ctypes.c_char_p, ctypes.POINTER(File), ctypes.c_size_t, ctypes.c_void_p]),
        "kantel_result_free": (None, [ctypes.c_void_p]),
        "kantel_result_status": (ctypes.c_int, [ctypes.c_void_p]),
        "kantel_result_midi": (ctypes.POINTER(ctypes.c_uint8), [ctypes.c_void_p, ctypes.POINTER(ctypes.c_size_t)]),
        "kantel_diagnostic_count": (ctypes.c_size_t, [ctypes.c_void_p]),
        "kantel_diagnostic_severity": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_size_t]),
        "kantel_diagnostic_code": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_size_t]),
        "kantel_diagnostic_message": (ctypes.c_char_p, [ctypes.c_void_p, ctypes.c_size_t]),
        "kantel_diagnostic_file": (ctypes.c_char_p, [ctypes.c_void_p, ctypes.c_size_t]),
        "kantel_diagnostic_line": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_size_t]),
        "kantel_diagnostic_column": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_size_t]),
        "kantel_file_count": (ctypes.c_size_t, [ctypes.c_void_p]),
        "kantel_file_name": (ctypes.c_char_p, [ctypes.c_void_p, ctypes.c_size_t]),
        "kantel_track_count": (ctypes.c_size_t, [ctypes.c_void_p]),
        "kantel_track_name": (ctypes.c_char_p, [ctypes.c_void_p, ctypes.c_size_t]),
        "kantel_event_count": (ctypes.c_size_t, [ctypes.c_void_p]),
        "kantel_event_key": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_size_t]),
        "kantel_event_status_byte": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_size_t]),
        "kantel_event_position": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_int,
                                                 ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]),
    }
    for name, (restype, argtypes) in sigs.items():
        fn = getattr(k, name)
        fn.restype, fn.argtypes = restype, argtypes
    return k


k = load(LIB)
KANTEL_OK, KANTEL_FAILED = 0, 1
KANTEL_FORMAT0, KANTEL_POSITIONS = 1 << 0, 1 << 8


def compile_files(files, main, switches=(), flags=0):
    """(status, midi bytes, result handle) for `files` ({name: bytes})."""
    options = k.kantel_options_new()
    args = (ctypes.c_char_p * max(1, len(switches)))(*[s.encode() for s in switches])
    if k.kantel_options_parse(options, args, len(switches)) != KANTEL_OK:
        raise ValueError(k.kantel_options_error(options).decode())
    if flags:
        k.kantel_options_set_flags(options, flags)
    table = (File * len(files))(*[File(n.encode(), b, len(b)) for n, b in files.items()])
    r = k.kantel_compile(main.encode(), table, len(files), options)
    k.kantel_options_free(options)
    size = ctypes.c_size_t()
    data = k.kantel_result_midi(r, ctypes.byref(size))
    midi = ctypes.string_at(data, size.value) if size.value else b""
    return k.kantel_result_status(r), midi, r


class CInterface(unittest.TestCase):
    def test_examples_give_the_programs_bytes(self):
        names = sorted(n for n in os.listdir(EXAMPLES) if n.endswith(".mml"))
        files = {}
        for n in names:
            with open(os.path.join(EXAMPLES, n), "rb") as f:
                files[n] = f.read()
        with tempfile.TemporaryDirectory() as scratch:
            out = os.path.join(scratch, "out.mid")
            for switches in ([], ["-f"], ["-t", "-3", "-v"]):
                for name in names:
                    with self.subTest(name=name, switches=switches):
                        subprocess.run([KANTEL, *switches, os.path.join(EXAMPLES, name), out],
                                       check=True, stdout=subprocess.DEVNULL)
                        with open(out, "rb") as f:
                            want = f.read()
                        status, midi, r = compile_files(files, name, switches)
                        self.assertEqual(status, KANTEL_OK)
                        self.assertEqual(midi, want)
                        self.assertEqual(k.kantel_file_name(r, 0), name.encode())
                        k.kantel_result_free(r)

    def test_an_include_files_error_names_its_place(self):
        files = {"song.mml": b'#include "inc.mml"\nA c\n', "inc.mml": b"\nB c ]\n"}
        status, midi, r = compile_files(files, "song.mml", flags=KANTEL_POSITIONS)
        self.assertEqual(status, KANTEL_FAILED)
        self.assertEqual(midi, b"")
        self.assertEqual(k.kantel_diagnostic_count(r), 1)
        self.assertEqual(k.kantel_diagnostic_severity(r, 0), 0)
        self.assertEqual(k.kantel_code_name(k.kantel_diagnostic_code(r, 0)), b"loop_start_missing")
        self.assertEqual(k.kantel_diagnostic_message(r, 0), b"loop start '[' is missing")
        self.assertEqual(k.kantel_diagnostic_file(r, 0), b"inc.mml")
        self.assertEqual((k.kantel_diagnostic_line(r, 0), k.kantel_diagnostic_column(r, 0)), (2, 5))
        self.assertIsNone(k.kantel_diagnostic_message(r, 5))
        k.kantel_result_free(r)

    def test_events_carry_keys_and_the_macro_call(self):
        files = {"song.mml": b"$m e g\nA o4 c $m\n"}
        status, _, r = compile_files(files, "song.mml", flags=KANTEL_POSITIONS)
        self.assertEqual(status, KANTEL_OK)
        ons = []
        for i in range(k.kantel_event_count(r)):
            if k.kantel_event_key(r, i) < 0:
                continue
            line, column = ctypes.c_int(), ctypes.c_int()
            f = k.kantel_event_position(r, i, 0, ctypes.byref(line), ctypes.byref(column))
            cl, cc = ctypes.c_int(), ctypes.c_int()
            cf = k.kantel_event_position(r, i, 1, ctypes.byref(cl), ctypes.byref(cc))
            ons.append((k.kantel_event_key(r, i), f, line.value, column.value, cf, cl.value, cc.value))
        k.kantel_result_free(r)
        # Each key twice (its note-on and its end); the macro's notes are
        # placed in its definition and called from line 2.
        self.assertEqual(ons, [(60, 0, 2, 6, -1, 0, 0)] * 2 + [(64, 0, 1, 4, 0, 2, 8)] * 2 +
                         [(67, 0, 1, 6, 0, 2, 8)] * 2)

    def test_a_malformed_switch_is_refused_and_the_version_is_there(self):
        with self.assertRaisesRegex(ValueError, "needs an argument"):
            compile_files({}, "x.mml", ["-t"])
        self.assertTrue(k.kantel_version().decode().count(".") == 2)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
