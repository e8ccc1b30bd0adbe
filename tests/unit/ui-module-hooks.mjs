// Module hook: the interface's scripts are ES modules in the page. Without a
// package.json marking them so, an older Node would read them as CommonJS.
const UI_SCRIPTS = new URL('../../ui/js/', import.meta.url).href;

export async function resolve(specifier, context, nextResolve) {
  const resolved = await nextResolve(specifier, context);
  if (resolved.url.startsWith(UI_SCRIPTS) && resolved.url.endsWith('.js')) {
    return { ...resolved, format: 'module' };
  }
  return resolved;
}
