// The kantel extension: starts kantel-lsp for .mml files and talks to it
// over its standard input and output.
const vscode = require("vscode");
const { LanguageClient, TransportKind } = require("vscode-languageclient/node");

let client;

function activate(context) {
  const config = vscode.workspace.getConfiguration("kantel");
  const command = config.get("server.path", "kantel-lsp");
  const server = { command, args: ["--stdio"], transport: TransportKind.stdio };
  client = new LanguageClient(
    "kantel",
    "kantel-lsp",
    { run: server, debug: server },
    {
      documentSelector: [{ language: "kantel" }],
      initializationOptions: { debounceMs: config.get("server.debounceMs", 200) },
    },
  );
  context.subscriptions.push(client);
  return client.start();
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
