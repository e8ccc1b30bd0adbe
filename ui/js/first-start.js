// The first start: no backup folder is chosen yet, so the overlay asks for
// one before anything else runs, and saves the first settings record.

import { applyTheme, pickBackupFolder, reportSettingsSaveError, saveSettings } from './settings.js';
import { hideDialog, showDialog } from './dialogs.js';

export function showSetupOverlay(onComplete) {
  const overlay = document.getElementById('setup-overlay');
  const pickButton = document.getElementById('setup-pick-btn');
  const pathText = document.getElementById('setup-path');
  const startButton = document.getElementById('setup-start-btn');
  // A folder must be chosen: Escape does not close it.
  showDialog(overlay, { closable: false });

  let chosenPath = null;
  let picking = false;
  let starting = false;

  pickButton.addEventListener('click', async () => {
    // One dialog at a time, and no new choice while the record is saved.
    if (picking || starting) return;
    picking = true;
    try {
      const folder = await pickBackupFolder();
      if (folder === null || starting) return;
      chosenPath = folder;
      pathText.textContent = folder;
      startButton.classList.remove('hidden');
    } finally {
      picking = false;
    }
  });

  // The start-up sequence runs once per page: STARTA is held disabled while
  // its save is under way and is released only if the save fails.
  startButton.addEventListener('click', async () => {
    if (starting || chosenPath === null) return;
    starting = true;
    startButton.disabled = true;
    pickButton.disabled = true;
    try {
      await saveSettings({ backup_path: chosenPath, theme: 'light' });
    } catch (error) {
      reportSettingsSaveError(error);
      starting = false;
      startButton.disabled = false;
      pickButton.disabled = false;
      return;
    }
    applyTheme('light');
    hideDialog(overlay);
    Promise.resolve(onComplete()).catch((error) => console.error('Start misslyckades:', error));
  });
}
