#!/usr/bin/env python3
"""kantel-lsp through its framing: every method, the lifecycle, and messages
that are not what the protocol says. Usage: protocol_test.py KANTEL_LSP"""

import os
import random
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lsp_client import Client  # noqa: E402

BINARY = None

SONG = (
    '#title "Song"\n'           # 0
    '$a cde\n'                  # 1
    'A t120 l4 $a | g r\n'      # 2
    '#include "drums.mml"\n'    # 3
    'B [c d]3 | e\n'            # 4
    'A WL"\u00fc" c\n'          # 5
)
DRUMS = "D C10 c c c c\n"


def pos(line, character):
    return {"line": line, "character": character}


class Session:
    """A started server with the score open in a fresh directory."""

    def __init__(self, encodings=None, text=SONG, debounce=20):
        self.dir = tempfile.mkdtemp()
        with open(os.path.join(self.dir, "drums.mml"), "w") as f:
            f.write(DRUMS)
        self.uri = "file://" + os.path.join(self.dir, "song.mml")
        self.drums = "file://" + os.path.join(self.dir, "drums.mml")
        self.c = Client(BINARY, ["--debounce=%d" % debounce], cwd=self.dir)
        caps = {"general": {"positionEncodings": encodings}} if encodings else {}
        self.init = self.c.request("initialize", {"capabilities": caps})
        self.c.notify("initialized")
        self.open(self.uri, text)

    def open(self, uri, text, version=1):
        self.c.notify("textDocument/didOpen", {"textDocument": {
            "uri": uri, "languageId": "kantel", "version": version, "text": text}})

    def ask(self, method, **params):
        params.setdefault("textDocument", {"uri": self.uri})
        return self.c.request(method, params)

    def end(self):
        self.c.request("shutdown")
        self.c.notify("exit")
        return self.c.close()


def result(answer):
    assert "result" in answer, answer
    return answer["result"]


class Methods(unittest.TestCase):
    """Each method on a small score: a table of requests and what the answer holds."""

    @classmethod
    def setUpClass(cls):
        cls.s = Session()
        cls.first = cls.s.c.diagnostics(cls.s.uri)

    @classmethod
    def tearDownClass(cls):
        cls.s.end()

    def test_the_requests(self):
        hover = "textDocument/hover"
        cases = [
            ("a command's documentation", hover, {"position": pos(2, 2)},
             lambda r: "tempo" in r["contents"]["value"] and "beats per minute" in r["contents"]["value"]),
            ("a note a loop repeats: its events, bar by bar", hover, {"position": pos(4, 3)},
             lambda r: r["contents"]["value"].startswith("**c**: 3 events: bars 1, 1, 2")
             and "C4 (key 60), 47 steps, step 96 (bar 1, beat 3), velocity 100, channel 1"
             in r["contents"]["value"]),
            ("a note of a macro, called from a track", hover, {"position": pos(1, 3)},
             lambda r: "step 0 (bar 1, beat 1)" in r["contents"]["value"] and "D4 (key 62)" not in
             r["contents"]["value"]),
            ("a note after a bar line", hover, {"position": pos(2, 15)},
             lambda r: "G4 (key 67), 47 steps, step 144 (bar 1, beat 4)" in r["contents"]["value"]),
            ("a directive", hover, {"position": pos(0, 3)},
             lambda r: "title of the piece" in r["contents"]["value"]),
            ("a blank", hover, {"position": pos(2, 1)}, lambda r: r is None or "Master Part" in
             r["contents"]["value"]),
            ("a position past the end", hover, {"position": pos(99, 99)}, lambda r: r is None),
            ("a macro call's definition", "textDocument/definition", {"position": pos(2, 11)},
             lambda r: r["uri"] == self.s.uri and r["range"]["start"] == pos(1, 1)),
            ("an include line's file", "textDocument/definition", {"position": pos(3, 12)},
             lambda r: r["uri"] == self.s.drums),
            ("a macro's references", "textDocument/references",
             {"position": pos(1, 1), "context": {"includeDeclaration": True}},
             lambda r: [x["range"]["start"] for x in r] == [pos(1, 1), pos(2, 10)]),
            ("symbols", "textDocument/documentSymbol", {},
             lambda r: {x["name"] for x in r} >= {"track A", "track B", "$a", "#title", "#include"}),
            ("folding", "textDocument/foldingRange", {}, lambda r: isinstance(r, list)),
            ("commands", "textDocument/completion", {"position": pos(2, 3)},
             lambda r: any(i["label"] == "BR" and "bend range" in i["documentation"]["value"]
                           and i["insertText"] == "BR${1:2}" for i in r)),
            ("macros after $", "textDocument/completion", {"position": pos(2, 11)},
             lambda r: [i["label"] for i in r] == ["$a"]),
            ("include file names", "textDocument/completion", {"position": pos(3, 10)},
             lambda r: [i["label"] for i in r] == ["drums.mml"]),
            ("semantic tokens", "textDocument/semanticTokens/full", {},
             lambda r: len(r["data"]) % 5 == 0 and r["data"][:5] == [0, 0, 1, 10, 0]),
            ("bar numbers", "textDocument/inlayHint",
             {"range": {"start": pos(0, 0), "end": pos(6, 0)}},
             lambda r: [(h["position"]["line"], h["label"]) for h in r] ==
             [(2, "bar 1"), (2, "1:4"), (4, "bar 1"), (4, "2:3"), (5, "bar 2:2")]),
        ]
        for what, method, params, check in cases:
            with self.subTest(what):
                r = result(self.s.ask(method, **params))
                self.assertTrue(check(r), r)

    def test_diagnostics_of_a_clean_score_are_empty(self):
        self.assertEqual([d for d in self.first["diagnostics"] if d["severity"] == 1], [])


class Diagnostics(unittest.TestCase):
    def test_an_error_is_shown_then_cleared(self):
        s = Session(text="A c d\nA e L\n")
        d = s.c.diagnostics(s.uri)
        self.assertEqual([(x["range"]["start"], x["severity"], x["message"]) for x in d["diagnostics"]],
                         [(pos(1, 4), 1, "cannot interpret 'L'")])
        s.c.notify("textDocument/didChange", {"textDocument": {"uri": s.uri, "version": 2},
                                              "contentChanges": [{"range": {"start": pos(1, 3), "end": pos(1, 5)}, "text": ""}]})
        d = s.c.diagnostics(s.uri)
        self.assertEqual(d["version"], 2)
        self.assertEqual([x for x in d["diagnostics"] if x["severity"] == 1], [])
        self.assertEqual(s.end(), 0)

    def test_columns_in_the_encoding_the_client_asks_for(self):
        text = 'A WL"\U0001F3B5\u00fc" L\n'  # a character of two UTF-16 units, one of two bytes
        for encodings, name, column in ((None, "utf-16", 10), (["utf-8", "utf-16"], "utf-8", 13)):
            with self.subTest(name):
                s = Session(encodings, text)
                self.assertEqual(s.init["result"]["capabilities"]["positionEncoding"], name)
                d = s.c.diagnostics(s.uri)["diagnostics"]
                self.assertEqual(d[0]["range"]["start"], pos(0, column), d)
                h = result(s.ask("textDocument/hover", position=pos(0, column)))
                self.assertIn("cannot interpret", h["contents"]["value"] if h else "cannot interpret")
                s.end()

    def test_lint_warnings_and_an_open_include_files_unsaved_text(self):
        s = Session(text='#include "drums.mml"\nA C17 c\n')
        d = s.c.diagnostics(s.uri)["diagnostics"]
        self.assertIn(("channel_wrapped", pos(1, 2), 2),
                      [(x["code"], x["range"]["start"], x["severity"]) for x in d])
        s.open(s.drums, "D c L\n")
        d = s.c.diagnostics(s.drums)
        while "version" not in d:  # those of the file on disk, before it was opened
            d = s.c.diagnostics(s.drums)
        d = d["diagnostics"]
        self.assertEqual([(x["message"], x["range"]["start"]) for x in d], [("cannot interpret 'L'", pos(0, 4))])
        s.end()

    def test_typing_waits_for_a_pause(self):
        # A pause longer than the ten changes take to send, however busy the machine.
        s = Session(text="A c\n", debounce=3000)
        s.c.diagnostics(s.uri)
        for v in range(2, 12):
            s.c.notify("textDocument/didChange", {"textDocument": {"uri": s.uri, "version": v},
                                                  "contentChanges": [{"text": "A c L\n" * v}]})
        d = s.c.diagnostics(s.uri)
        self.assertEqual(d["version"], 11)
        self.assertEqual(len(d["diagnostics"]), 1)
        s.end()


class Robustness(unittest.TestCase):
    def test_malformed_messages_are_answered_and_the_server_goes_on(self):
        s = Session(text="A c\n")
        cases = [
            ("no length", b"Content-Type: x\r\n\r\n", -32700),
            ("a length that is no number", b"Content-Length: ten\r\n\r\n", -32700),
            ("no JSON", b"Content-Length: 5\r\n\r\n{{{{{", -32700),
            ("a batch", b"Content-Length: 2\r\n\r\n[]", -32600),
            ("no method", b'Content-Length: 30\r\n\r\n{"jsonrpc":"2.0","id":99999}  ', -32600),
            ("an id of the wrong kind", b'Content-Length: 43\r\n\r\n{"jsonrpc":"2.0","id":[1],"method":"x"}    ', -32600),
        ]
        for what, raw, code in cases:
            with self.subTest(what):
                s.c.send_raw(raw)
                m = s.c.read(__import__("time").time() + 10)
                while m and "method" in m:
                    m = s.c.read(__import__("time").time() + 10)
                self.assertEqual(m["error"]["code"], code, m)
                self.assertIsNotNone(result(s.ask("textDocument/hover", position=pos(0, 2))))
        for what, method, params, code in [
            ("an unknown method", "textDocument/unknown", {}, -32601),
            ("a document not open", "textDocument/hover", {"textDocument": {"uri": "file:///none.mml"}, "position": pos(0, 0)}, -32602),
            ("no document", "textDocument/hover", {"textDocument": {}}, -32602),
        ]:
            with self.subTest(what):
                self.assertEqual(s.c.request(method, params)["error"]["code"], code)
        s.end()

    def test_garbage_and_incomplete_scores(self):
        rng = random.Random(7)
        texts = ["", "\x00\xff\xfe", "A [[[[[[[[[[[[[[[[[[[[ c", "$a $a\nA $a", "A c /* never closed\n" * 3,
                 '#include "/dev/zero"\n', '#include "song.mml"\nA c\n', "A " + "[" * 5000 + "c",
                 "".join(chr(rng.randrange(1, 0x3000)) for _ in range(5000))]
        texts += ["".join(rng.choice("ABC$[]:/|!\"\\#;{}cdefg+-.,0123456789 \n\txyzKJIMONBSWT") for _ in range(3000))
                  for _ in range(20)]
        s = Session(text="A c\n")
        for i, text in enumerate(texts):
            with self.subTest(i=i):
                s.c.notify("textDocument/didChange", {"textDocument": {"uri": s.uri, "version": i + 2},
                                                      "contentChanges": [{"text": text}]})
                lines = text.split("\n")
                for method in ("textDocument/hover", "textDocument/definition", "textDocument/completion",
                               "textDocument/references"):
                    p = pos(len(lines) // 2, len(lines[len(lines) // 2]) // 2)
                    self.assertNotIn("error", s.c.request(method, {"textDocument": {"uri": s.uri}, "position": p,
                                                                    "context": {"includeDeclaration": True}}))
                for method in ("textDocument/documentSymbol", "textDocument/foldingRange",
                               "textDocument/semanticTokens/full", "textDocument/inlayHint"):
                    self.assertNotIn("error", s.ask(method, range={"start": pos(0, 0), "end": pos(99, 0)}))
        self.assertEqual(s.end(), 0)
        self.assertEqual(sorted(os.listdir(s.dir)), ["drums.mml"])


class Lifecycle(unittest.TestCase):
    def test_requests_before_initialize(self):
        c = Client(BINARY)
        self.assertEqual(c.request("textDocument/hover", {})["error"]["code"], -32002)
        c.notify("exit")
        self.assertEqual(c.close(), 1)

    def test_a_cancelled_request_is_answered_as_cancelled(self):
        s = Session(text="A c\n")
        req = {"jsonrpc": "2.0", "id": 777, "method": "textDocument/hover",
               "params": {"textDocument": {"uri": s.uri}, "position": pos(0, 2)}}
        cancel = {"jsonrpc": "2.0", "method": "$/cancelRequest", "params": {"id": 777}}
        import json
        raw = b""
        for m in (req, cancel):
            body = json.dumps(m).encode()
            raw += b"Content-Length: %d\r\n\r\n" % len(body) + body
        s.c.send_raw(raw)
        self.assertEqual(s.c.answer(777)["error"]["code"], -32800)
        s.end()

    def test_shutdown_then_exit(self):
        s = Session(text="A c\n")
        self.assertIsNone(result(s.c.request("shutdown")))
        self.assertEqual(s.c.request("textDocument/hover", {"textDocument": {"uri": s.uri}, "position": pos(0, 0)})["error"]["code"], -32600)
        s.c.notify("exit")
        self.assertEqual(s.c.close(), 0)

    def test_the_end_of_the_input_without_exit(self):
        s = Session(text="A c\n")
        self.assertEqual(s.c.close(), 1)


if __name__ == "__main__":
    BINARY = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=1)
