// The tabs over the editor: one per file, the score first; a file is added
// by name (an include file the score names) and removed with its ×.
export function createTabs(box, handlers) {
  function tab(name, project) {
    const b = document.createElement('button');
    b.className = 'tab' + (name === project.shown ? ' shown' : '') + (name === project.main ? ' main' : '');
    b.setAttribute('role', 'tab');
    b.dataset.name = name;
    b.textContent = name;
    b.onclick = () => handlers.show(name);
    if (name !== project.main) {
      const x = document.createElement('span');
      x.className = 'close';
      x.textContent = '×';
      x.title = 'Remove ' + name;
      x.onclick = (e) => { e.stopPropagation(); handlers.remove(name); };
      b.append(x);
    }
    return b;
  }
  function adder() {
    const input = document.createElement('input');
    input.className = 'add-file';
    input.placeholder = '+ include file';
    input.title = 'The name of a file to add, as the score includes it; Enter adds it';
    input.onkeydown = (e) => {
      const name = input.value.trim();
      if (e.key === 'Enter' && name) handlers.add(/\.[A-Za-z0-9]+$/.test(name) ? name : name + '.mml');
    };
    return input;
  }
  function render(project) {
    const names = [project.main, ...[...project.files.keys()].filter((n) => n !== project.main)];
    box.replaceChildren(...names.map((n) => tab(n, project)), adder());
  }
  return { render };
}
