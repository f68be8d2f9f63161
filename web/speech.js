// The entry screen and the editor in words, for a screen reader (web/main.cpp's describeScreen
// sends them at each change): the question being asked and the number being typed, spoken as
// they change; the entry table as a table, its selected cell spoken as the selection moves; the
// editor's choice and its elements so far. The tuning screen's words are page.js's.
Module.zmatchSpeech = (() => {
  const region = document.getElementById('screenWords');
  const question = document.getElementById('screenQuestion');
  const field = document.getElementById('screenField');
  const news = document.getElementById('screenNews');
  const body = document.getElementById('screenWordsBody');

  // Changes a live line only when its words change, so that nothing is spoken twice.
  const put = (element, text) => { if (element.textContent !== text) element.textContent = text; };
  // A number as the screens show it, but whole: never the table's ">99999".
  const number = (v) => (v === null ? 'not a number' : v === 'inf' ? 'infinite' : v === '-inf' ? 'minus infinite'
                         : (Math.abs(v) < 5e-3 ? 0 : v).toFixed(2));
  const Columns = ['MHz', 'load R (series)', 'load X (series)', 'load R (parallel)', 'load X (parallel)',
                   'source R (series)', 'source X (series)', 'source R (parallel)', 'source X (parallel)'];
  // The table's editable cells, in the screen's order: frequency, load R, load X, source R, source X.
  const CellColumns = [0, 1, 2, 5, 6];

  function entryTable(d) {
    const table = document.createElement('table');
    table.createCaption().textContent = 'Impedances entered, in ohms';
    const head = table.createTHead().insertRow();
    for (const text of Columns) {
      const th = document.createElement('th');
      th.scope = 'col';
      th.textContent = text;
      head.append(th);
    }
    const rows = table.createTBody();
    d.rows.forEach((values, r) => {
      const row = rows.insertRow();
      values.forEach((v, k) => {
        const cell = document.createElement(k === 0 ? 'th' : 'td');
        if (k === 0) cell.scope = 'row';
        cell.textContent = k === 0 && v === 0 ? 'not entered yet' : number(v);
        if (d.cell && d.cell[1] === r && CellColumns[d.cell[0]] === k) cell.setAttribute('aria-current', 'true');
        row.append(cell);
      });
    });
    return table;
  }

  function selectedCell(d) {
    if (!d.cell || !d.rows[d.cell[1]]) return '';
    const [column, row] = d.cell;
    const values = d.rows[row];
    const k = CellColumns[column];
    return k === 0 ? `Selected: frequency ${row + 1}, ${number(values[0])} MHz.`
                   : `Selected: ${Columns[k]} at ${number(values[0])} MHz, ${number(values[k])} ohm.`;
  }

  function editorWords(d) {
    const list = document.createElement('ol');
    list.setAttribute('aria-label', 'Elements, from the load (1) to the source');
    for (const text of d.elements) {
      const item = document.createElement('li');
      item.textContent = text;
      list.append(item);
    }
    const heading = document.createElement('p');
    heading.textContent = d.elements.length ? `${d.elements.length} element${d.elements.length > 1 ? 's' : ''}, ` +
                                              'from the load (1) to the source:' : 'No elements yet.';
    return [heading, list];
  }

  function show(json) {
    const d = JSON.parse(json);
    region.hidden = d.screen === '';
    if (d.screen === '') return;
    put(question, d.question);
    put(field, d.field ? `${d.field.label} ${d.field.text}` : '');
    if (d.screen === 'entry') {
      put(news, selectedCell(d));
      body.replaceChildren(entryTable(d));
    } else {
      const last = d.elements[d.elements.length - 1];
      put(news, d.choice ? `Adding ${/^[aeiou]/.test(d.choice) ? 'an' : 'a'} ${d.choice}.` : last ? `${d.elements.length} elements; the last: ${last}.`
                                                       : 'No elements yet.');
      body.replaceChildren(...editorWords(d));
    }
    region.setAttribute('aria-label', d.screen === 'entry' ? 'Impedance entry screen' : 'Circuit editor');
  }
  return {show};
})();
