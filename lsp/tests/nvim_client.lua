-- Neovim's own LSP client against kantel-lsp, run headless by editors_test.sh:
-- the diagnostics land on the right line and column, a hover on a note tells
-- its events, and go to definition lands on the macro.
local bin = os.getenv("KANTEL_LSP")
local score = os.getenv("KANTEL_SCORE")

local function fail(msg)
  io.stdout:write("FAIL: " .. msg .. "\n")
  vim.cmd("cquit 1")
end

vim.cmd("edit " .. score)
local buf = vim.api.nvim_get_current_buf()
local id = vim.lsp.start_client({ name = "kantel", cmd = { bin, "--debounce=20" },
                                  root_dir = vim.fn.fnamemodify(score, ":h") })
vim.lsp.buf_attach_client(buf, id)

if not vim.wait(20000, function() return #vim.diagnostic.get(buf) > 0 end, 20) then
  fail("no diagnostics")
end
local d = vim.diagnostic.get(buf)[1]
if d.lnum ~= 2 or d.col ~= 4 or d.message ~= "cannot interpret 'L'" then
  fail(string.format("diagnostic at %d:%d: %s", d.lnum, d.col, d.message))
end

local uri = vim.uri_from_bufnr(buf)
local function ask(method, line, character)
  local answers = vim.lsp.buf_request_sync(buf, method, {
    textDocument = { uri = uri }, position = { line = line, character = character } }, 10000)
  for _, a in pairs(answers or {}) do
    if a.err then fail(method .. ": " .. vim.inspect(a.err)) end
    return a.result
  end
  fail(method .. ": no answer")
end

-- Fix the score so that it compiles, and wait until the diagnostics say so.
vim.api.nvim_buf_set_lines(buf, 2, 3, false, { "A c" })
if not vim.wait(20000, function()
  for _, x in ipairs(vim.diagnostic.get(buf)) do
    if x.severity == vim.diagnostic.severity.ERROR then return false end
  end
  return true
end, 20) then fail("the error was not cleared") end

local hover = ask("textDocument/hover", 0, 3)
local text = hover and hover.contents and hover.contents.value or ""
if not text:find("2 events: bars 1, 1", 1, true) or not text:find("C4 (key 60)", 1, true) then
  fail("hover: " .. text)
end

local def = ask("textDocument/definition", 1, 7)
if type(def) == "table" and def[1] then def = def[1] end
if not def or def.uri ~= uri or def.range.start.line ~= 0 or def.range.start.character ~= 1 then
  fail("definition: " .. vim.inspect(def))
end

io.stdout:write("nvim: diagnostics, hover and definition as expected\n")
vim.lsp.stop_client(id)
vim.wait(2000, function() return vim.lsp.client_is_stopped(id) end, 20)
vim.cmd("qall!")
