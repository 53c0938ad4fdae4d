// The page's editor: CodeMirror 6 with line numbers, undo, the score's
// syntax colours (from the shared tokenizer), messages inline at their
// columns, and marks for the notes that sound or are selected. One view;
// each file keeps its own state, so each tab has its own undo history.
import { history, defaultKeymap, historyKeymap, indentWithTab } from '@codemirror/commands';
import { EditorState, StateEffect, StateField, RangeSetBuilder } from '@codemirror/state';
import { Decoration, EditorView, ViewPlugin, drawSelection, highlightActiveLine, keymap,
         lineNumbers } from '@codemirror/view';
import { lintGutter, setDiagnostics } from '@codemirror/lint';

// Colours from a tokenizer of the shape tokenize(line, state) -> [{ cls, start, end }],
// where state carries what runs over a line's end (an open comment).
function colours(tokenize) {
  const marks = new Map();
  const mark = (cls) => marks.get(cls) ?? marks.set(cls, Decoration.mark({ class: 'tk t-' + cls })).get(cls);
  function build(view) {
    const b = new RangeSetBuilder();
    const doc = view.state.doc;
    const state = { comment: false };
    // The whole text: a comment opened far above colours what is in view.
    // Scores are small enough; a big one is coloured only in its first lines.
    const last = Math.min(doc.lines, Math.max(view.viewport.to ? doc.lineAt(view.viewport.to).number : 1, 1));
    for (let n = 1; n <= last; n++) {
      const line = doc.line(n);
      for (const t of tokenize(line.text, state)) b.add(line.from + t.start, line.from + t.end, mark(t.cls));
    }
    return b.finish();
  }
  return ViewPlugin.fromClass(class {
    constructor(view) { this.decorations = build(view); }
    update(u) { if (u.docChanged || u.viewportChanged) this.decorations = build(u.view); }
  }, { decorations: (v) => v.decorations });
}

// Marks by kind ('on': sounding, 'sel': selected), each a list of ranges.
const setMarks = StateEffect.define();
const marksField = StateField.define({
  create: () => ({ kinds: {}, set: Decoration.none }),
  update(value, tr) {
    let kinds = value.kinds;
    for (const e of tr.effects) if (e.is(setMarks)) kinds = { ...kinds, [e.value.kind]: e.value.ranges };
    if (kinds === value.kinds) return tr.docChanged ? { kinds, set: value.set.map(tr.changes) } : value;
    const len = tr.state.doc.length;
    const all = [];
    for (const [kind, ranges] of Object.entries(kinds))
      for (const r of ranges) {
        const from = Math.min(r.from, len), to = Math.min(r.to, len);
        if (to > from) all.push(Decoration.mark({ class: 'mark-' + kind }).range(from, to));
      }
    all.sort((a, b) => a.from - b.from);
    return { kinds, set: Decoration.set(all) };
  },
  provide: (f) => EditorView.decorations.from(f, (v) => v.set),
});

/// Makes the editor in `parent`. handlers: tokenize, change(name, text), cursor(name, from, to).
export function createEditor(parent, handlers) {
  const states = new Map();
  let current = null;
  const extensions = () => [
    lineNumbers(), history(), drawSelection(), highlightActiveLine(), lintGutter(),
    keymap.of([...defaultKeymap, ...historyKeymap, indentWithTab]),
    colours(handlers.tokenize), marksField,
    EditorView.updateListener.of((u) => {
      if (u.docChanged) handlers.change(current, u.state.doc.toString());
      if (u.selectionSet && u.transactions.some((t) => t.isUserEvent('select') || t.isUserEvent('input') || t.isUserEvent('delete'))) {
        const s = u.state.selection.main;
        handlers.cursor(current, s.from, s.to);
      }
    }),
  ];
  const view = new EditorView({ parent, state: EditorState.create({ doc: '', extensions: extensions() }) });

  function open(name, text) {
    if (current !== null) states.set(current, view.state);
    if (!states.has(name)) states.set(name, EditorState.create({ doc: text, extensions: extensions() }));
    current = name;
    view.setState(states.get(name));
  }
  // A file's state without showing it (its text replaced as one undoable change when shown).
  function replace(name, text) {
    if (name === current) {
      view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text } });
    } else states.set(name, EditorState.create({ doc: text, extensions: extensions() }));
  }
  function forget(name) {
    states.delete(name);
    if (name === current) current = null;
  }
  function text(name = current) {
    return name === current ? view.state.doc.toString() : states.get(name)?.doc.toString() ?? '';
  }
  // Messages of the file shown: [{ from, to, severity, message }].
  function diagnostics(list) {
    view.dispatch(setDiagnostics(view.state, list));
  }
  function marks(kind, ranges) {
    view.dispatch({ effects: setMarks.of({ kind, ranges }) });
  }
  function select(from, to) {
    view.dispatch({ selection: { anchor: from, head: to }, scrollIntoView: true });
    view.focus();
  }
  function scrollTo(pos) {
    view.dispatch({ effects: EditorView.scrollIntoView(pos, { y: 'center' }) });
  }
  // Offsets <-> 1-based lines and 0-based UTF-16 columns of the file shown.
  function offsetOf(line, column) {
    const doc = view.state.doc;
    if (line < 1 || line > doc.lines) return null;
    const l = doc.line(line);
    return Math.min(l.to, l.from + column);
  }
  function placeOf(offset) {
    const l = view.state.doc.lineAt(offset);
    return { line: l.number, column: offset - l.from };
  }
  const lineText = (line) => (line >= 1 && line <= view.state.doc.lines ? view.state.doc.line(line).text : null);
  const selection = () => ({ from: view.state.selection.main.from, to: view.state.selection.main.to });
  return { open, replace, forget, text, diagnostics, marks, select, scrollTo, offsetOf, placeOf, lineText,
           selection, current: () => current, view };
}
