// Where a printed sheet's rows break into pages. Descriptions wrap, so rows
// differ in height: a page takes rows for as long as they fit, and the
// sheet's last page must also hold its totals and summary below its rows.
//
// Pure: works on heights measured by the printout, in any one unit.

// The rows from `start` that fit into `room`, and the height they use.
function rowsThatFit(heights, start, room) {
  let end = start;
  let used = 0;
  while (end < heights.length && used + heights[end] <= room) {
    used += heights[end];
    end += 1;
  }
  return { end, used };
}

// [from, to) of each page's rows. `room` is what a page has for rows below its
// title and headings; `closing` is the height of the totals and summary. A
// sheet without rows still prints one page, the totals never stand alone on
// a page after the rows while any row can keep them company, and a row
// taller than a whole page still gets a page of its own.
export function pageBreaks(heights, room, closing) {
  const pages = [];
  let start = 0;
  for (;;) {
    const { end, used } = rowsThatFit(heights, start, room);
    const rest = heights.length - start;
    const allFit = end - start === rest;
    if (allFit && (used + closing <= room || rest === 0)) {
      pages.push([start, end]);
      return pages;
    }
    // All the rest fit, but not with the totals: one row goes over with them.
    const take = Math.max(allFit ? rest - 1 : end - start, 1);
    pages.push([start, start + take]);
    start += take;
  }
}
