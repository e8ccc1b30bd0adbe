// A printed PDF read back as text, page by page, for the print tests.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

const run = promisify(execFile);

/** Each page of the PDF as text, laid out as on the paper. */
export async function pdfPages(file) {
  const { stdout: info } = await run('pdfinfo', [file]);
  const count = Number(/^Pages:\s+(\d+)/m.exec(info)[1]);
  const pages = [];
  for (let page = 1; page <= count; page += 1) {
    const { stdout } = await run('pdftotext', [
      '-f',
      String(page),
      '-l',
      String(page),
      '-layout',
      file,
      '-',
    ]);
    pages.push(stdout);
  }
  return pages;
}
