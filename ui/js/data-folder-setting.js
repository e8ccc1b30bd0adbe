// Where the app keeps the user's files, for the user: "Öppna datamappen" in
// the settings shows the data folder in the desktop's file manager, and the
// start after the files were moved there says so once on the status line.

import { reportStatus } from './store.js';
import { errorText, invokeHost } from './host-adapter.js';
import { renewed } from './dom.js';

const OPEN_FAILED = 'Datamappen kunde inte öppnas:';

// The host puts the news in the page's address, only at the start that moved.
const MOVED_PARAM = 'data-moved';
const MOVE_FAILED_PARAM = 'data-move-failed';

// Binds the settings panel's button at each opening of the panel.
export function setupDataFolderRow() {
  renewed('settings-open-data-folder')?.addEventListener('click', openDataFolder);
}

async function openDataFolder() {
  try {
    await invokeHost('open_data_folder', {});
  } catch (error) {
    reportStatus({
      topic: 'data-folder',
      level: 'notice',
      text: `${OPEN_FAILED} ${errorText(error)}`,
    });
  }
}

// A move that could not be made stays on the line until dismissed: the files
// are still in the old place, and the user has something to fix.
export function tellIfDataMoved() {
  const query = new URLSearchParams(location.search);
  const moved = query.get(MOVED_PARAM);
  const failed = query.get(MOVE_FAILED_PARAM);
  if (failed) reportStatus({ topic: 'data-move', level: 'error', text: failed });
  else if (moved) reportStatus({ topic: 'data-move', level: 'notice', text: moved });
}
