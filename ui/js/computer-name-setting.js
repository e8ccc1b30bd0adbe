// "Den här datorns namn" in the settings: what conflicts, dated versions
// and the versions list call this computer. Proposed from the host name;
// a name the user sets is kept in the local settings as `computer_name`,
// and an empty field gives the host name back. Two computers of one name
// are still told apart by the id each install keeps.

import { byId, renewed } from './dom.js';
import { computerName, learnComputerName } from './revision-head.js';

export const COMPUTER_NAME_LIMIT = 64;

// Shows the name in the settings panel and binds its field; `settings`
// gives {getSettings, saveSettings} of the settings record.
export function setupComputerNameRow({ getSettings, saveSettings }, onFailure) {
  const field = renewed('settings-computer-name');
  if (!field) return;
  const stored = getSettings()?.computer_name;
  field.value = typeof stored === 'string' && stored !== '' ? stored : computerName();
  field.addEventListener('change', () => rename(field, { getSettings, saveSettings }, onFailure));
}

async function rename(field, { getSettings, saveSettings }, onFailure) {
  const settings = getSettings();
  if (!settings) return;
  const name = field.value.trim().slice(0, COMPUTER_NAME_LIMIT);
  const next = { ...settings };
  if (name === '') delete next.computer_name;
  else next.computer_name = name;
  try {
    await saveSettings(next);
  } catch (error) {
    onFailure(error);
    return;
  }
  field.value = await learnComputerName();
}
