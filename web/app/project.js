// The files being edited: the score and its include files, kept in the
// browser's local storage so that a reload finds them as they were, opened
// from and saved to the user's disk, or loaded from the bundled examples.
const KEY = 'kantel.project';

/// { main, files: Map(name -> text), shown }
export function loadProject(fallback) {
  try {
    const saved = JSON.parse(localStorage.getItem(KEY));
    if (saved && saved.main && Array.isArray(saved.files) && saved.files.some((f) => f.name === saved.main))
      return { main: saved.main, shown: saved.shown || saved.main,
               files: new Map(saved.files.map((f) => [String(f.name), String(f.text)])) };
  } catch (e) {
    // A store that is full, off or holds something else: start afresh.
  }
  return fallback;
}

export function saveProject(project) {
  const files = [...project.files].map(([name, text]) => ({ name, text }));
  try {
    localStorage.setItem(KEY, JSON.stringify({ main: project.main, shown: project.shown, files }));
    return true;
  } catch (e) {
    return false;  // over the browser's quota: the text stays in the page
  }
}

/// The names a score includes (its `#include "name"` lines).
export function includesOf(text) {
  const names = [];
  for (const m of text.matchAll(/^#include[ \t]+"([^"\n]+)"/gm)) names.push(m[1]);
  return names;
}

/// A bundled example and the files it includes, fetched from examples/.
export async function fetchExample(name) {
  const files = new Map();
  const want = [name];
  while (want.length && files.size < 64) {
    const next = want.shift();
    if (files.has(next) || !/^[A-Za-z0-9_.-]+\.mml$/.test(next)) continue;
    const response = await fetch('examples/' + encodeURIComponent(next));
    if (!response.ok) continue;
    const text = await response.text();
    files.set(next, text);
    want.push(...includesOf(text));
  }
  return { main: name, shown: name, files };
}

export async function exampleNames() {
  const response = await fetch('examples/index.json');
  return response.ok ? response.json() : [];
}

/// Files the user picks: [{ name, text, handle }] (handle where the browser
/// can write back to the file).
export async function pickFiles() {
  if (window.showOpenFilePicker) {
    let handles;
    try {
      handles = await window.showOpenFilePicker({ multiple: true,
        types: [{ description: 'Scores', accept: { 'text/plain': ['.mml', '.txt'] } }] });
    } catch (e) {
      return [];  // the user cancelled
    }
    return Promise.all(handles.map(async (handle) => {
      const file = await handle.getFile();
      return { name: file.name, text: await file.text(), handle };
    }));
  }
  const input = document.getElementById('open-input');
  input.value = '';
  const picked = new Promise((resolve) => { input.onchange = () => resolve([...input.files]); });
  input.click();
  const files = await picked;
  return Promise.all(files.map(async (file) => ({ name: file.name, text: await file.text(), handle: null })));
}

/// The file among `names` that no other includes: the score.
export function mainOf(files) {
  const included = new Set();
  for (const text of files.values()) for (const n of includesOf(text)) included.add(n);
  return [...files.keys()].find((n) => !included.has(n)) || [...files.keys()][0];
}

/// Writes `bytes` to the user's disk: to `handle` when there is one, through
/// the browser's save dialog where it has one, else as a download.
export async function saveFile(name, bytes, type, handle = null) {
  if (!handle && window.showSaveFilePicker) {
    try {
      handle = await window.showSaveFilePicker({ suggestedName: name });
    } catch (e) {
      return null;  // the user cancelled
    }
  }
  if (handle) {
    const w = await handle.createWritable();
    await w.write(bytes);
    await w.close();
    return handle;
  }
  download(name, bytes, type);
  return null;
}

export function download(name, bytes, type) {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}
