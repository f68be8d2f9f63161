// The page's side of the browser backend (platform/WebBackend.cpp), loaded with the program:
// the canvas, the keys and the mouse as they arrive, the browser's storage for the design, and
// the downloads that stand for the print queue.
Module.zmatchPage = (() => {
  const Width = 640, Height = 480;
  const canvas = document.getElementById('screen');
  const hint = document.getElementById('hint');
  const context = canvas.getContext('2d', {alpha: false});
  const picture = context.createImageData(Width, Height);
  canvas.style.cursor = 'none';  // until the program shows its pointer

  const keys = [];  // DOM key names, oldest first
  const pointer = {buttons: 0, pressed: 0, x: Width >> 1, y: Height >> 1, fresh: false};
  let wake = null;  // resolves the program's wait for input
  let storageFolder = '';

  const page = {
    waiting: false,       // the program sits idle until input arrives
    storing: false,       // the browser's storage is being brought up to date
    designPath: '',       // the design file, kept in the browser's storage
    firstFrameAt: null,   // ms after navigation
    frames: 0,
  };

  function arrived() {
    if (wake) {
      const w = wake;
      wake = null;
      page.waiting = false;
      w();
    }
  }

  // Messages stay in the hint line, one after the other, until the next key or click.
  const message = document.getElementById('message');
  function say(text) {
    message.textContent = message.textContent ? message.textContent + ' ' + text : text;
  }
  const acted = () => { message.textContent = ''; };

  // ---- Keys: every key but the browser's own (with Ctrl, Alt or Meta; F11, F12) ----
  document.addEventListener('keydown', (event) => {
    if (event.ctrlKey || event.altKey || event.metaKey) return;
    if (event.key === 'F11' || event.key === 'F12') return;
    event.preventDefault();
    acted();
    keys.push(event.key);
    arrived();
  });

  // ---- The mouse: positions in framebuffer pixels, both buttons ----
  function track(event) {
    const r = canvas.getBoundingClientRect();
    if (r.width === 0 || r.height === 0) return;
    const x = Math.floor((event.clientX - r.left) * Width / r.width);
    const y = Math.floor((event.clientY - r.top) * Height / r.height);
    // Over the margins the position stays where it was left, as outside the desktop's window.
    if (x < 0 || x >= Width || y < 0 || y >= Height) return;
    pointer.x = x;
    pointer.y = y;
  }
  const buttonBit = (button) => (button === 0 ? 1 : button === 2 ? 2 : 0);
  canvas.addEventListener('mousedown', (event) => {
    event.preventDefault();
    acted();
    track(event);
    const bit = buttonBit(event.button);
    pointer.buttons |= bit;
    pointer.pressed |= bit;
    pointer.fresh = true;
    arrived();
  });
  window.addEventListener('mouseup', (event) => {
    track(event);
    pointer.buttons &= ~buttonBit(event.button);
    pointer.fresh = true;
    arrived();
  });
  window.addEventListener('mousemove', (event) => {
    track(event);
    pointer.fresh = true;
    arrived();
  });
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());
  // A release that goes elsewhere is never seen: from focus loss on, no button is down.
  const letGo = () => {
    pointer.buttons = pointer.pressed = 0;
    pointer.fresh = true;
    arrived();
  };
  window.addEventListener('blur', letGo);
  document.addEventListener('visibilitychange', () => document.hidden && letGo());

  // ---- The canvas: the largest whole number of device pixels per screen pixel ----
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const room = {w: window.innerWidth, h: window.innerHeight - hint.offsetHeight};
    const scale = Math.max(1, Math.floor(Math.min(room.w * ratio / Width, room.h * ratio / Height)));
    canvas.style.width = (Width * scale / ratio) + 'px';
    canvas.style.height = (Height * scale / ratio) + 'px';
  }
  window.addEventListener('resize', fit);
  fit();

  // ---- Downloads ----
  function download(bytes, name, type) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], {type}));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }

  // ---- The browser's storage: every write below the folder is kept ----
  let syncing = false, again = false;
  function keep() {
    if (syncing) {
      again = true;
      return;
    }
    syncing = page.storing = true;
    FS.syncfs(false, (error) => {
      syncing = page.storing = false;
      if (error) say('zmatch: the design is not kept in the browser: ' + error);
      if (again) {
        again = false;
        keep();
      }
    });
  }

  const within = (path) => path === storageFolder || path.startsWith(storageFolder + '/');

  page.mountStorage = (folder, design) => new Promise((resolve) => {
    storageFolder = folder;
    page.designPath = design;
    FS.mkdirTree(folder);
    FS.mount(IDBFS, {}, folder);
    // The program writes a design beside it and renames it over the old one.
    const rename = FS.rename;
    FS.rename = (from, to) => {
      rename(from, to);
      if (within(FS.lookupPath(to).path)) keep();
    };
    FS.syncfs(true, (error) => {
      if (error) say('zmatch: the browser keeps no designs here: ' + error);
      resolve();
    });
  });

  document.getElementById('save').addEventListener('click', (event) => {
    event.preventDefault();
    try {
      download(FS.readFile(page.designPath), 'design.zmatch', 'application/toml');
    } catch (e) {
      say('Nothing to save yet: the design is saved once a frequency is entered.');
    }
  });

  // A design from disk replaces the kept one and the page starts again on it; a file that is
  // not a design is moved aside by the program, as a damaged autosave is.
  const chooser = document.getElementById('chooser');
  document.getElementById('open').addEventListener('click', (event) => {
    event.preventDefault();
    chooser.click();
  });
  chooser.addEventListener('change', async () => {
    const file = chooser.files[0];
    if (!file) return;
    const bytes = new Uint8Array(await file.arrayBuffer());
    FS.writeFile(page.designPath, bytes);
    FS.syncfs(false, () => location.reload());
  });

  // ---- What the program calls ----
  page.say = say;
  page.takeKey = () => (keys.length ? keys.shift() : null);
  page.takePointer = () => {
    const reading = {buttons: pointer.buttons, pressed: pointer.pressed, x: pointer.x, y: pointer.y,
                     fresh: pointer.fresh};
    pointer.pressed = 0;
    pointer.fresh = false;
    return reading;
  };
  page.inputArrived = () => new Promise((resolve) => {
    if (keys.length || pointer.fresh) {
      resolve();
      return;
    }
    wake = resolve;
    page.waiting = true;
  });
  page.nextFrame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
  page.paint = (rgba) => {
    picture.data.set(rgba);
    context.putImageData(picture, 0, 0);
    page.frames++;
    if (page.firstFrameAt === null) page.firstFrameAt = performance.now();
  };
  page.showCanvas = (shown) => {
    canvas.style.visibility = shown ? 'visible' : 'hidden';
  };
  page.showCursor = (shown) => {
    canvas.style.cursor = shown ? 'default' : 'none';
  };
  page.offerListing = (bytes) => download(bytes, 'zmatch-listing.txt', 'text/plain');
  page.programEnded = (status) => {
    page.ended = status;
    say(status === 0 ? 'zmatch has ended: reload the page to start again.'
                     : 'zmatch has ended with status ' + status + ': reload the page to start again.');
  };
  return page;
})();

// Messages the desktop writes to the terminal appear in the hint line; no key is read there.
Module.printErr = (text) => {
  console.warn(text);
  Module.zmatchPage.say(text);
};
Module.stdin = () => null;
