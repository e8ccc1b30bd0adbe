import { test } from 'node:test';
import assert from 'node:assert/strict';
import { launchApp } from './harness.js';

test('the app starts and the page reaches the host', async () => {
    const app = await launchApp();
    try {
        const answer = await app.invoke('load_settings', {});
        assert.deepEqual(answer, { ok: true, value: 'null' });
    } finally {
        await app.quit();
    }
});
