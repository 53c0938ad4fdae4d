// Before packaging: the grammar is editors/kantel.tmLanguage.json itself,
// copied in, so that the extension and the other editors read one file.
const fs = require("fs");
const path = require("path");

const out = path.join(__dirname, "syntaxes");
fs.mkdirSync(out, { recursive: true });
fs.copyFileSync(path.join(__dirname, "..", "kantel.tmLanguage.json"),
                path.join(out, "kantel.tmLanguage.json"));
