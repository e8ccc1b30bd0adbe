// Every drawing after the start or a user action: the store readies the
// document for the view (savings sums, a row to grow into), then the sheet
// is drawn from it.

import { prepareSheet } from './store.js';
import { render } from './renderer.js';
import { getView } from './view-state.js';

export function redraw() {
  prepareSheet(getView());
  render();
}
