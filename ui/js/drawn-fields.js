// The fields of the sheet shown, found by their place: the column, then the
// row. A selector naming one row would be a new selector for the engine to
// parse, compile and keep at every row the user visits; the selection marks
// and the arrow keys visit a row at every step, and 600 such selectors left
// the web process some 2 MiB larger.
//
// Each lookup checks what it found: a row of another month that the sheet
// has not yet written over (see Drawn in place, month-sheet.js), or one
// not drawn yet, yields nothing, as a selector naming the month and the row
// found nothing.

const columns = () =>
  document.getElementById('content')?.getElementsByClassName('category-col') ?? [];

const rowsOf = (column) => column.getElementsByClassName('entry-row');

// The month a field shows; null on the savings sheet.
const monthOf = (field) => field.dataset.month ?? null;

// The fields of row `row` of a drawn column (date, text, amount), when that
// row is drawn and shows the sheet of `month` (null: the savings sheet);
// none otherwise. A column's rows stand in the order of their numbers.
function rowFields(column, row, month) {
  const fields = column ? rowsOf(column)[row]?.getElementsByTagName('input') : undefined;
  const first = fields?.[0];
  if (!first || Number(first.dataset.row) !== row || monthOf(first) !== (month ?? null)) return [];
  return [...fields];
}

// The drawn column of category `catId`.
function columnOf(catId) {
  for (const column of columns()) {
    const first = rowsOf(column)[0]?.getElementsByTagName('input')[0];
    if (first?.dataset.cat === catId) return column;
  }
  return null;
}

/** The fields of a category's row on the sheet of `month` (none: savings). */
export function fieldsOfRow({ catId, row, month }) {
  return rowFields(columnOf(String(catId)), Number(row), month);
}

/** One field of a category's row: `field` is "date", "desc" or "amount". */
export function fieldOfRow(ref) {
  return fieldsOfRow(ref).find((input) => input.dataset.field === ref.field) ?? null;
}

/** One field of the column at position `col` of the sheet shown. */
export function fieldAt(month, { col, row, field }) {
  if (row < 0 || col < 0) return null;
  const fields = rowFields(columns()[col], row, month);
  return (
    fields.find((input) => input.dataset.field === field && Number(input.dataset.catIdx) === col) ??
    null
  );
}
