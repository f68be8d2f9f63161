// The page by keyboard: the canvas is one stop in the page's order of focus, between the links
// above it and the text below. Keys typed on the canvas (or with nothing focused) go to the
// program; Tab and Shift+Tab are never the program's and move on through the page; on a focused
// link or button Enter and Space act on it, and other keys are the browser's. A key that
// produces a character goes to the program as that character, whatever modifiers produced it
// (AltGr, Option on a Mac).
Module.zmatchKeys = (() => {
  const canvas = document.getElementById('screen');
  const touchInput = document.getElementById('touchInput');
  const mac = /^Mac/.test(navigator.platform || '');

  // The character a key with Ctrl, Alt or Meta produces, when it produces one. AltGr comes as
  // Ctrl+Alt on Windows, or as the AltGraph state; Option on a Mac as Alt. The same character
  // as the key's own plain one (Ctrl+Alt+S is "s") is a shortcut, not a character typed.
  function produced(event) {
    const key = event.key;
    if ([...key].length !== 1 || event.metaKey) return null;
    const plain = /^Key([A-Z])$/.exec(event.code) || /^Digit([0-9])$/.exec(event.code);
    if (plain && key.toUpperCase() === plain[1]) return null;
    const altGr = event.getModifierState('AltGraph') || (event.ctrlKey && event.altKey) || (mac && event.altKey && !event.ctrlKey);
    return altGr ? key : null;
  }

  // The key as the program takes it, or null for the browser's own (Alt+F4, Ctrl+Tab, Tab).
  function keyOf(event) {
    if (event.key === 'Tab') return null;
    return !event.ctrlKey && !event.altKey && !event.metaKey ? event.key : produced(event);
  }

  // Whether a key typed on this element is the program's: the canvas's, or one typed with no
  // control of the page focused. On a link, a button, a field or the text it is the browser's.
  const forProgram = (target) => target === canvas || target === document.body || target === document.documentElement ||
                                 target === touchInput || target === null;

  // Space acts on the page's links as Enter does (they act as buttons).
  document.addEventListener('keydown', (event) => {
    const target = event.target;
    if (event.key === ' ' && target instanceof HTMLAnchorElement && !event.ctrlKey && !event.altKey && !event.metaKey) {
      event.preventDefault();
      target.click();
    }
  }, true);

  // A click on the canvas puts the keys there; a click on a link of the page acts and leaves
  // them where they were, as a mouse user expects. The program takes the keys once it starts,
  // unless the reader has moved on already.
  canvas.addEventListener('pointerdown', () => canvas.focus({preventScroll: true}));
  for (const control of document.querySelectorAll('#hint a, #status, #asText summary'))
    control.addEventListener('mousedown', (event) => event.preventDefault());
  Module.zmatchPage.whenRunning().then(() => {
    if (forProgram(document.activeElement)) canvas.focus({preventScroll: true});
  });

  return {keyOf, forProgram};
})();
