#!/usr/bin/env python3
"""The VS Code extension's manifest holds together: the language and its
files, the grammar and the problem matchers the other editors use, the
settings the client reads, the pinned client library. Given a packaged
.vsix, its contents too.

  manifest_test.py [kantel.vsix]
"""

import json
import os
import sys
import unittest
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
EDITORS = os.path.dirname(HERE)
VSIX = None


def load(*parts):
    with open(os.path.join(*parts), encoding="utf-8") as f:
        return json.load(f)


class Manifest(unittest.TestCase):
    def setUp(self):
        self.pkg = load(HERE, "package.json")
        self.contrib = self.pkg["contributes"]

    def test_the_language_and_its_files(self):
        langs = {l["id"]: l for l in self.contrib["languages"]}
        self.assertIn(".mml", langs["kantel"]["extensions"])
        self.assertTrue(os.path.isfile(os.path.join(HERE, langs["kantel"]["configuration"])))

    def test_the_grammar_is_the_editors_grammar(self):
        grammar = load(EDITORS, "kantel.tmLanguage.json")
        [g] = self.contrib["grammars"]
        self.assertEqual((g["language"], g["scopeName"]), ("kantel", grammar["scopeName"]))
        self.assertEqual(g["path"], "./syntaxes/kantel.tmLanguage.json")
        with open(os.path.join(HERE, "copy-grammar.js"), encoding="utf-8") as f:
            self.assertIn("kantel.tmLanguage.json", f.read())
        self.assertEqual(self.pkg["scripts"]["vscode:prepublish"], "node copy-grammar.js")

    def test_the_problem_matchers_are_the_editors_matchers(self):
        self.assertEqual(self.contrib["problemMatchers"],
                         load(EDITORS, "kantel-problem-matcher.json")["problemMatcher"])

    def test_the_client_and_its_settings(self):
        with open(os.path.join(HERE, self.pkg["main"]), encoding="utf-8") as f:
            code = f.read()
        self.assertIn('require("vscode-languageclient/node")', code)
        for key in self.contrib["configuration"]["properties"]:
            self.assertIn('"%s"' % key[len("kantel."):], code)
        self.assertIn('language: "kantel"', code)

    def test_the_libraries_are_pinned(self):
        lock = load(HERE, "package-lock.json")["packages"]
        for deps in (self.pkg["dependencies"], self.pkg["devDependencies"]):
            for name, version in deps.items():
                self.assertEqual(lock["node_modules/" + name]["version"], version, name)


@unittest.skipUnless(VSIX or len(sys.argv) > 1, "no .vsix given")
class Package(unittest.TestCase):
    def test_the_package_holds_what_the_extension_runs_on(self):
        with zipfile.ZipFile(VSIX) as z:
            names = set(z.namelist())
            for need in ("extension/package.json", "extension/extension.js",
                         "extension/language-configuration.json",
                         "extension/node_modules/vscode-languageclient/package.json"):
                self.assertIn(need, names)
            with open(os.path.join(EDITORS, "kantel.tmLanguage.json"), "rb") as f:
                self.assertEqual(z.read("extension/syntaxes/kantel.tmLanguage.json"), f.read())
            self.assertEqual(json.loads(z.read("extension/package.json"))["contributes"],
                             load(HERE, "package.json")["contributes"])
            self.assertFalse([n for n in names if "/node_modules/@vscode/vsce/" in n])


if __name__ == "__main__":
    if len(sys.argv) > 1:
        VSIX = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=1)
