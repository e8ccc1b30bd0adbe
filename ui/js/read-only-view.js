// A deep read-only view of an object: reads go through to the object as it is
// now, every attempt to change it throws a TypeError. The store hands the
// year document out this way, so that a module outside it cannot change the
// document behind the back of the undo history and the save.
//
// Objects inside are wrapped when they are first read and the wrapper is
// kept, so that reading the same object twice gives the same view: a drawing
// may compare what it read before with what it reads now.

const views = new WeakMap();

function refuse() {
  throw new TypeError('the year document is read-only here: change it through the store');
}

function isObject(value) {
  return typeof value === 'object' && value !== null;
}

// A frozen or sealed object's fixed fields must read as the very values they
// hold (a proxy may not report anything else for them); the document holds
// none, but a view must never throw on a read.
function mustReadRaw(target, key) {
  if (Object.isExtensible(target)) return false;
  const field = Reflect.getOwnPropertyDescriptor(target, key);
  return field !== undefined && field.configurable === false && field.writable === false;
}

const READ_ONLY = Object.freeze({
  get(target, key) {
    const value = target[key];
    if (!isObject(value) || mustReadRaw(target, key)) return value;
    return readOnlyView(value);
  },
  getOwnPropertyDescriptor(target, key) {
    const field = Reflect.getOwnPropertyDescriptor(target, key);
    if (field === undefined || field.configurable === false || !isObject(field.value)) {
      return field;
    }
    return { ...field, value: readOnlyView(field.value) };
  },
  set: refuse,
  deleteProperty: refuse,
  defineProperty: refuse,
  setPrototypeOf: refuse,
  preventExtensions: refuse,
});

// `value` itself when it is no object (a text, a number, null), else its view.
export function readOnlyView(value) {
  if (!isObject(value)) return value;
  let view = views.get(value);
  if (view === undefined) {
    view = new Proxy(value, READ_ONLY);
    views.set(value, view);
  }
  return view;
}
