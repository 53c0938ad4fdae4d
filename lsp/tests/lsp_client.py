"""A small client of kantel-lsp for the tests: frames, requests, and the
notifications that arrive between the answers."""

import json
import os
import select
import subprocess
import time


class Client:
    def __init__(self, binary, args=(), cwd=None):
        self.proc = subprocess.Popen([binary, *args], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, cwd=cwd)
        self.next_id = 1
        self.buffer = b""
        self.notes = []  # notifications received and not yet taken

    def send_raw(self, data):
        self.proc.stdin.write(data)
        self.proc.stdin.flush()

    def send(self, message):
        body = json.dumps(message).encode()
        self.send_raw(b"Content-Length: %d\r\n\r\n" % len(body) + body)

    def notify(self, method, params=None):
        self.send({"jsonrpc": "2.0", "method": method, "params": params or {}})

    def request(self, method, params=None, timeout=30):
        rid = self.next_id
        self.next_id += 1
        self.send({"jsonrpc": "2.0", "id": rid, "method": method, "params": params or {}})
        return self.answer(rid, timeout)

    def answer(self, rid, timeout=30):
        """The response with this id; notifications before it are kept."""
        deadline = time.time() + timeout
        while True:
            m = self.read(deadline)
            if m is None:
                raise AssertionError("no answer to request %r" % rid)
            if "method" in m and "id" not in m:
                self.notes.append(m)
            elif m.get("id") == rid:
                return m
            else:
                raise AssertionError("unexpected message %r" % m)

    def read(self, deadline):
        """The next message, or None when none comes before the deadline."""
        while True:
            head, sep, rest = self.buffer.partition(b"\r\n\r\n")
            if sep:
                length = None
                for line in head.split(b"\r\n"):
                    name, _, value = line.partition(b":")
                    if name.strip().lower() == b"content-length":
                        length = int(value)
                assert length is not None, head
                if len(rest) >= length:
                    self.buffer = rest[length:]
                    return json.loads(rest[:length])
            wait = deadline - time.time()
            if wait <= 0:
                return None
            ready, _, _ = select.select([self.proc.stdout], [], [], wait)
            if not ready:
                return None
            chunk = os.read(self.proc.stdout.fileno(), 1 << 16)
            if not chunk:
                return None
            self.buffer += chunk

    def diagnostics(self, uri, timeout=30):
        """The next diagnostics published for uri."""
        deadline = time.time() + timeout
        while True:
            for i, n in enumerate(self.notes):
                if n["method"] == "textDocument/publishDiagnostics" and n["params"]["uri"] == uri:
                    del self.notes[i]
                    return n["params"]
            m = self.read(deadline)
            if m is None:
                raise AssertionError("no diagnostics for %s" % uri)
            self.notes.append(m)

    def close(self):
        try:
            self.proc.stdin.close()
        except BrokenPipeError:
            pass
        return self.proc.wait(timeout=30)
