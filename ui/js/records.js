// Plain records as JSON reading gives them: the year document, the settings
// record, what the host answers. Every module that walks one checks its
// shape with these rather than trusting it, since a file may have been
// written by hand or by another program.

export function isRecord(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

// A member of a record that the record itself holds, never one it inherits.
export function own(record, key) {
  return isRecord(record) && Object.hasOwn(record, key) ? record[key] : undefined;
}

// Removes the matching items in place: other modules may hold the array.
export function removeWhere(items, predicate) {
  for (let i = items.length - 1; i >= 0; i -= 1) {
    if (predicate(items[i])) items.splice(i, 1);
  }
}

// A stored text field as text; a missing one is empty.
export function textOf(value) {
  return value === undefined || value === null ? '' : String(value);
}
