// The page's side of the browser backend (platform/WebBackend.cpp), loaded with the program:
// the canvas, the keys and the mouse as they arrive, the browser's storage for the design, and
// the downloads that stand for the print queue.
Module.zmatchPage = (() => {
  const Width = 640, Height = 480;
  const canvas = document.getElementById('screen');
  const frame = document.getElementById('frame');
  const loading = document.getElementById('loading');  // shown until the first frame
  const asTextBody = document.getElementById('asTextBody');
  const context = canvas.getContext('2d', {alpha: false});
  const picture = new ImageData(Width, Height);
  canvas.style.cursor = 'none';  // until the program shows its pointer

  const keys = [];  // DOM key names, oldest first
  const pointer = {buttons: 0, x: Width >> 1, y: Height >> 1, fresh: false};
  // The buttons' changes that the program has not read yet, oldest first, each with the place
  // where it happened (page.readPointer).
  const changes = [];
  let wake = null;  // resolves the program's wait for input
  let storageFolder = '';
  let openedPath = '';      // where a chosen file is put to be checked
  let previousPath = '';    // the design that the last one opened here replaced
  let largestDesign = 0;    // bytes

  const page = {
    waiting: false,       // the program sits idle until input arrives
    storing: false,       // the browser's storage is being brought up to date
    designPath: '',       // the design file, kept in the browser's storage
    running: false,       // the program has started on the kept design
    owner: true,          // this tab keeps the design; false once another tab took it over
    storageWorks: true,   // false where the browser keeps nothing for this site
    onceKept: '',         // what this tab does once it keeps the design, said while another keeps it
    firstFrameAt: null,   // ms after navigation
    frames: 0,
    picture,              // the program's 640x480 RGBA pixels as last painted
    fingersElsewhere: false,  // touches on the canvas go to the magnifier (web/touch.js)
  };

  // Keys, clicks and touches reach the program only in the tab that keeps the design: another
  // tab's edits would be lost.
  const taking = () => page.owner;

  function arrived() {
    if (wake) {
      const w = wake;
      wake = null;
      page.waiting = false;
      w();
    }
  }

  // ---- Words in the page ----
  // The program's messages name its files by their paths in the browser's storage, which mean
  // nothing to the reader: the design is "the kept design", anything beside it goes by its name.
  function plain(text) {
    if (!storageFolder) return text;
    const design = page.designPath.slice(storageFolder.length + 1);
    return text.split(storageFolder + '/').map((part, i) => {
      if (i === 0 || !part.startsWith(design)) return part;
      const rest = part.slice(design.length);
      return /^[.\w-]/.test(rest) ? part : 'the kept design' + rest;
    }).join('');
  }
  // Messages stay below the canvas, one after the other, until the next key or click.
  const message = document.getElementById('message');
  function say(text) {
    text = plain(text);
    message.textContent = message.textContent ? message.textContent + ' ' + text : text;
  }
  const acted = () => { message.textContent = ''; };
  // What holds until the page is loaded again (the program ended, another tab keeps the
  // design), with a link that acts on it.
  const status = document.getElementById('status');
  function declare(text, ...actions) {
    status.textContent = text;
    for (const [i, action] of actions.entries()) {
      const link = document.createElement('a');
      link.href = '#';
      link.textContent = action.label;
      link.addEventListener('click', (event) => {
        event.preventDefault();
        status.querySelectorAll('a').forEach((each) => each.remove());
        action.run();
      });
      status.append(i ? ' · ' : ' ', link);
    }
  }

  // ---- Help: the keys and mouse actions of each screen, over the page ----
  const help = document.getElementById('help');
  const helpLink = document.getElementById('helpLink');
  let helpOpener = null;  // where the keys were when the help was opened: they go back there
  function showHelp(shown) {
    if (shown === !help.hidden) return;
    help.hidden = !shown;
    helpLink.setAttribute('aria-expanded', String(shown));
    if (shown) {
      helpOpener = document.activeElement;
      help.focus();
    } else if (helpOpener && help.contains(document.activeElement)) {
      helpOpener.focus({preventScroll: true});
    }
  }
  helpLink.addEventListener('click', (event) => {
    event.preventDefault();
    showHelp(help.hidden);
  });
  document.getElementById('helpClose').addEventListener('click', () => showHelp(false));
  // The program uses neither F1 nor "?" on any screen.
  const HelpKeys = ['F1', '?'];

  // ---- Keys: every key but the browser's own (with Ctrl, Alt or Meta; F11, F12; Tab) ----
  // Which keys are the program's, and where they must be typed: web/keys.js.
  // Ctrl+S and Ctrl+O save and open the design file as the browser's own would a document.
  // While the help is shown, keys are the help's: Esc, F1 or "?" close it, and the browser's
  // keys scroll it; none reaches the program.
  document.addEventListener('keydown', (event) => {
    const plainKey = !event.ctrlKey && !event.altKey && !event.metaKey;
    if (!help.hidden) {
      if (plainKey && (event.key === 'Escape' || HelpKeys.includes(event.key))) {
        event.preventDefault();
        showHelp(false);
      }
      return;
    }
    if (event.ctrlKey && !event.altKey && !event.metaKey && !event.shiftKey) {
      const action = {s: saveDesign, o: chooseDesign}[event.key.toLowerCase()];
      if (action) {
        event.preventDefault();
        action();
      }
      return;
    }
    const key = Module.zmatchKeys.keyOf(event);
    if (key === null || key === 'F11' || key === 'F12') return;
    // A device's on-screen keyboard names no key here: what it types arrives through touchInput.
    if (event.key === 'Unidentified' || event.key === 'Process') return;
    // The help opens from anywhere but a text field; the rest is the program's where it is typed.
    const field = event.target instanceof HTMLInputElement && event.target !== touchInput;
    if (!(HelpKeys.includes(key) && !field) && !Module.zmatchKeys.forProgram(event.target)) return;
    event.preventDefault();
    if (HelpKeys.includes(key)) return showHelp(true);
    if (!taking()) return;
    // The device's keyboard names some keys (Enter, Backspace): they come as its characters do.
    if (event.target === touchInput) return typed(key);
    acted();
    keys.push(key);
    arrived();
  });

  // ---- The mouse: positions in framebuffer pixels, both buttons ----
  // The framebuffer pixel under the event, or null over the margins.
  function pixelAt(event) {
    const r = canvas.getBoundingClientRect();
    if (r.width === 0 || r.height === 0) return null;
    const x = Math.floor((event.clientX - r.left) * Width / r.width);
    const y = Math.floor((event.clientY - r.top) * Height / r.height);
    return x < 0 || x >= Width || y < 0 || y >= Height ? null : {x, y};
  }
  function track(event) {
    // Over the margins the position stays where it was left, as outside the desktop's window.
    const at = pixelAt(event);
    if (!at) return;
    pointer.x = at.x;
    pointer.y = at.y;
  }
  // The buttons (bit 0 left, bit 1 right) are now `buttons`, at the pointer's place.
  function buttonsChanged(buttons) {
    if (buttons !== pointer.buttons) {
      changes.push({buttons, x: pointer.x, y: pointer.y, released: (pointer.buttons & ~buttons) !== 0,
                    reads: 0, polledAt: null});
      pointer.buttons = buttons;
    }
    pointer.fresh = true;
    arrived();
  }
  const buttonBit = (button) => (button === 0 ? 1 : button === 2 ? 2 : 0);
  canvas.addEventListener('mousedown', (event) => {
    event.preventDefault();
    if (!taking()) return;
    acted();
    track(event);
    buttonsChanged(pointer.buttons | buttonBit(event.button));
  });
  window.addEventListener('mouseup', (event) => {
    track(event);
    buttonsChanged(pointer.buttons & ~buttonBit(event.button));
  });
  window.addEventListener('mousemove', (event) => {
    track(event);
    pointer.fresh = true;
    arrived();
  });
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());

  // ---- Touch: a finger on the canvas is the left button, held while it stays there ----
  // (A pointerdown whose default is prevented brings no mouse events after it.) Where the screen
  // is too small for a finger, the magnifier (web/touch.js) takes the fingers instead and passes
  // them on through page.finger.
  const touching = (event) => event.pointerType === 'touch' && !page.fingersElsewhere;
  // A finger at the program's pixel `at` ({x, y}; null: where it was): 'down', 'move', 'up', or
  // 'cancel' (lifted by the browser, not the user).
  // Fingers from the magnifier pass here too, so a tab that does not keep the design takes none.
  page.finger = (phase, at) => {
    if (phase === 'down' && !taking()) return;
    if (at) {
      pointer.x = at.x;
      pointer.y = at.y;
    }
    if (phase === 'down') {
      acted();
      buttonsChanged(pointer.buttons | 1);
    } else if (phase === 'move') {
      pointer.fresh = true;
      arrived();
    } else {
      buttonsChanged(pointer.buttons & ~1);
    }
    // A finger lifted from the window of a number field being read brings up the device's
    // keyboard for numbers: the keypad's keys stay under the finger for the rest.
    if (phase === 'up' && overNumberField(pointer.x, pointer.y)) showDeviceKeyboard('decimal');
  };
  canvas.addEventListener('pointerdown', (event) => {
    if (!touching(event)) return;
    event.preventDefault();
    if (!taking()) return;
    canvas.setPointerCapture(event.pointerId);
    page.finger('down', pixelAt(event));
  });
  canvas.addEventListener('pointermove', (event) => {
    if (touching(event)) page.finger('move', pixelAt(event));
  });
  for (const end of ['pointerup', 'pointercancel'])
    canvas.addEventListener(end, (event) => {
      if (touching(event)) page.finger(end === 'pointerup' ? 'up' : 'cancel', pixelAt(event));
    });
  // The program's numberFieldWindow, as an index into HEAP32: open, left, top, right, bottom.
  let numberField = 0;
  page.numberFieldAt = (address) => { numberField = address >> 2; };
  function overNumberField(x, y) {
    if (!numberField) return false;
    const [open, left, top, right, bottom] = HEAP32.subarray(numberField, numberField + 5);
    return open !== 0 && left <= x && x <= right && top <= y && y <= bottom;
  }

  // The strip below the canvas on a touch screen: what a finger cannot do on the canvas. Esc
  // does what ESC and the right button do on every screen; Both buttons is held as a finger on
  // the canvas is; Listing downloads the listing; Keyboard brings up the device's keyboard, whose
  // characters arrive as keys.
  // The screens know both buttons as a hand makes them, one button a moment before the other:
  // so the left goes down first, then the right, with the pointer in the screen's top left
  // corner, over no button, so that the left one alone acts on nothing.
  const strip = document.getElementById('touchStrip');
  strip.hidden = !(navigator.maxTouchPoints > 0 || matchMedia('(pointer: coarse)').matches);
  // A key typed on a button counts as a click there, on the screens as on the desktop; but a
  // finger does not rest where it last tapped as a mouse does. So a key from the strip or the
  // device's keyboard comes with the pointer in the screen's top left corner, over no button.
  const offButtons = () => {
    pointer.x = pointer.y = 0;
    pointer.fresh = true;
  };
  const typed = (key) => {
    // (Keys before the program has started, or after it ended, go nowhere, as typed ones do.)
    if (!help.hidden || !page.running || !taking()) return;
    acted();
    offButtons();
    // A screen reads the pointer, then looks for a key: the key comes at the next poll, once
    // the pointer's new place has been read.
    atNextPoll(() => keys.push(key));
  };
  document.getElementById('touchEscape').addEventListener('click', () => typed('Escape'));
  // The tuning screen's P, the one command there without a place on the screen.
  document.getElementById('touchListing').addEventListener('click', () => typed('P'));
  const both = document.getElementById('touchBoth');
  const ChordDelay = 30;  // ms from the left button to the right
  let chord = null;
  both.addEventListener('pointerdown', (event) => {
    event.preventDefault();
    if (!taking()) return;
    both.setPointerCapture(event.pointerId);
    acted();
    offButtons();
    buttonsChanged(pointer.buttons | 1);
    clearTimeout(chord);
    chord = setTimeout(() => {
      chord = null;
      buttonsChanged(pointer.buttons | 2);
    }, ChordDelay);
  });
  // A tap shorter than the delay still presses both: the browser may hold timers back while a
  // touch begins (Chromium for about 0.1 s), so the right button goes down at the latest here.
  for (const end of ['pointerup', 'pointercancel'])
    both.addEventListener(end, (event) => {
      if (chord !== null && event.type === 'pointerup') buttonsChanged(pointer.buttons | 2);
      clearTimeout(chord);
      chord = null;
      buttonsChanged(pointer.buttons & ~3);
    });
  const touchInput = document.getElementById('touchInput');
  // The device's keyboard comes up for a focused field (in the gesture that asked for it):
  // `mode` is the kind of keyboard (inputmode), '' for letters.
  function showDeviceKeyboard(mode) {
    touchInput.inputMode = mode;
    touchInput.focus({preventScroll: true});
  }
  document.getElementById('touchKeys').addEventListener('click', () => showDeviceKeyboard(''));
  touchInput.addEventListener('input', () => {
    for (const c of touchInput.value) typed(c);
    touchInput.value = '';
  });
  // A release that goes elsewhere is never seen: from focus loss on, no button is down, and a
  // press not yet read is forgotten.
  const letGo = () => {
    changes.length = 0;
    pointer.buttons = 0;
    pointer.fresh = true;
    arrived();
  };
  window.addEventListener('blur', letGo);

  // ---- The canvas: the largest size that fits, crisp at any scale ----
  // The program's picture is kept at its own 640x480 (`source`) and shown at the largest size
  // that keeps its aspect in the room the lines below it leave, counted in device pixels so that
  // the canvas's own pixels are the screen's. A whole scale is plain pixel repetition. Any other
  // is pixel repetition up to the next whole scale above it, then smooth scaling down: an edge
  // then blends over one device pixel at most, and lines keep even widths (measured on the
  // tuning screen at 1.9x: 94 % of the pixels shown are the picture's own colours, against 85 %
  // when scaling up smoothly from the whole scale below). Browser zoom changes the ratio of
  // device pixels to the page's and the lines' height, and the canvas takes the room that is left;
  // a pinch on a phone enlarges the page.
  const source = document.createElement('canvas');
  source.width = Width;
  source.height = Height;
  const sourceContext = source.getContext('2d', {alpha: false});
  page.source = source;
  page.painted = [];  // called after each paint
  page.fitted = [];   // called after each fit to the window
  const larger = document.createElement('canvas');  // the picture at the whole scale above
  const largerContext = larger.getContext('2d', {alpha: false});
  function show() {
    const whole = Math.ceil(canvas.width / Width);
    if (whole * Width === canvas.width) {
      context.imageSmoothingEnabled = false;
      context.drawImage(source, 0, 0, canvas.width, canvas.height);
      return;
    }
    if (larger.width !== whole * Width) {
      larger.width = whole * Width;
      larger.height = whole * Height;
    }
    largerContext.imageSmoothingEnabled = false;
    largerContext.drawImage(source, 0, 0, larger.width, larger.height);
    context.imageSmoothingEnabled = true;
    context.imageSmoothingQuality = 'high';
    context.drawImage(larger, 0, 0, canvas.width, canvas.height);
  }
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    // The design as text, once opened, extends the page below instead.
    const below = frame.offsetHeight - canvas.offsetHeight - (asTextBody.parentElement.open ? asTextBody.offsetHeight : 0);
    const room = {w: window.innerWidth * ratio, h: (window.innerHeight - below) * ratio};
    const width = Math.max(Width / 8, Math.floor(Math.min(room.w, room.h * Width / Height)));
    const height = Math.round(width * Height / Width);
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    canvas.style.width = frame.style.width = (width / ratio) + 'px';
    canvas.style.height = (height / ratio) + 'px';
    show();
    page.fitted.forEach((each) => each());
  }
  window.addEventListener('resize', fit);
  page.fit = fit;
  fit();

  // ---- The design as text, for those who cannot see the canvas ----
  // After each save of the design (every completed change; once a second while CONT repeats a
  // step) the program describes the kept design at its next poll: a short line that a screen
  // reader speaks (the selected element, the input and its return loss at the selected
  // frequency), and the element list, the node table and the return losses below the canvas.
  const spoken = document.getElementById('spoken');
  const fixed = (v) => (Math.abs(v) < 5e-4 ? 0 : v).toFixed(3);  // never "-0.000"
  const ohms = (r, x) => (r === null || x === null ? 'not a number'
                          : `${fixed(r)} ${x <= -5e-4 ? '-' : '+'} j${fixed(Math.abs(x))} ohm`);
  const decibels = (db) => (db === 'inf' ? 'infinite (a perfect match)' : db === null ? 'not a number'
                            : db === '-inf' ? 'minus infinite' : `${db.toFixed(2)} dB`);
  function cell(row, tag, text) {
    const element = document.createElement(tag);
    element.textContent = text;
    row.append(element);
  }
  function table(caption, heads, rows) {
    const t = document.createElement('table');
    t.createCaption().textContent = caption;
    const head = t.createTHead().insertRow();
    heads.forEach((text) => cell(head, 'th', text));
    const body = t.createTBody();
    for (const row of rows) {
      const r = body.insertRow();
      row.forEach((text, i) => cell(r, i === 0 ? 'th' : 'td', text));
    }
    return t;
  }
  function showText(d) {
    const f = Math.min(Math.max(d.frequencyIndex, 0), d.frequencies.length - 1);
    const input = d.nodes.length - 1;
    let line = '';
    if (d.frequencies.length) {
      const selected = d.elements[d.selectedElement - 1];
      line = (selected ? `Element ${d.selectedElement} of ${d.elements.length}: ${selected}. ` : 'No elements. ') +
             `Input at ${d.frequencies[f]} MHz: ${ohms(...d.nodes[input][f])}, return loss ${decibels(d.returnLoss[f])}.`;
    }
    if (spoken.textContent !== line) spoken.textContent = line;
    const parts = [];
    const list = document.createElement('ol');
    d.elements.forEach((text) => cell(list, 'li', text));
    const p = document.createElement('p');
    p.textContent = d.elements.length ? 'Elements, from the load (1) to the source:' : 'No elements yet.';
    parts.push(p, list);
    const rows = [];
    d.nodes.forEach((samples, n) => samples.forEach(([r, x], i) =>
      rows.push([n === 0 ? '0 (load)' : n === input ? `${n} (input)` : String(n), String(d.frequencies[i]),
                 r === null ? '-' : fixed(r), x === null ? '-' : fixed(x)])));
    parts.push(table(`Nodes at ZO ${d.referenceOhms} ohm`, ['node', 'MHz', 'R ohm', 'X ohm'], rows));
    parts.push(table('Return loss at the input', ['MHz', 'dB'],
                     d.frequencies.map((mhz, i) => [String(mhz), decibels(d.returnLoss[i]).replace(' dB', '')])));
    asTextBody.replaceChildren(...parts);
  }
  let describing = false;
  function describe() {
    if (describing) return;
    describing = true;
    setTimeout(async () => {
      const json = await atNextPoll(() => UTF8ToString(_zmatchDescribeKept()));
      describing = false;
      if (json) showText(JSON.parse(json));
    }, 100);
  }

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
  let replacing = false;  // Open design is putting a design from disk in place
  const stored = [];      // resolved once no write to the storage is under way
  const mayStore = () => page.owner && page.storageWorks && !replacing;
  function keep() {
    if (!mayStore()) return;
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
        return;
      }
      stored.splice(0).forEach((resolve) => resolve());
    });
  }
  const whenStored = () => new Promise((resolve) => (syncing ? stored.push(resolve) : resolve()));

  // Writes these files of the folder to the storage in one transaction, committed at once: the
  // browser finishes it even when the page is closing. Resolves true once it is complete.
  function storeAtOnce(paths) {
    return new Promise((resolve) => {
      const db = IDBFS.dbs[storageFolder];
      if (!db) return resolve(false);
      try {
        const transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
        const store = transaction.objectStore(IDBFS.DB_STORE_NAME);
        transaction.oncomplete = () => resolve(true);
        transaction.onerror = transaction.onabort = () => resolve(false);
        for (const path of paths)
          IDBFS.loadLocalEntry(path, (error, entry) => !error && IDBFS.storeRemoteEntry(store, path, entry, () => {}));
        if (transaction.commit) transaction.commit();
      } catch (e) {
        resolve(false);
      }
    });
  }

  // The page is hidden or left, and may be gone the next moment: the program writes the save
  // it holds back for its turn at once (at the poll that this wakes, before the browser goes
  // on), and the design goes to the storage in one transaction of its own.
  let leaving = false, leaveTold = false;
  function leave() {
    if (!page.running || !mayStore()) return;
    leaving = leaveTold = true;
    arrived();
    frameCame();
    if (syncing) storeAtOnce([page.designPath]);  // a save still on its way
  }
  page.takeLeaving = () => {
    const told = leaveTold;
    leaveTold = false;
    return told;
  };
  document.addEventListener('visibilitychange', () => {
    if (!document.hidden) {
      leaving = false;
      return;
    }
    letGo();
    leave();
  });
  window.addEventListener('pagehide', leave);
  window.addEventListener('pageshow', () => { leaving = false; });

  // A design that cannot be read is moved aside beside it (NAME.bad-YYYYMMDD-HHMMSS[-N]), as on
  // the desktop. The browser loads every kept file at each start, so only the latest one stays,
  // and only when it is no larger than a design can be.
  function pruneRefused() {
    const prefix = page.designPath.slice(storageFolder.length + 1) + '.bad-';
    const order = (name) => {
      const m = /^(.*-\d{8}-\d{6})(?:-(\d+))?$/.exec(name);
      return m ? [m[1], Number(m[2] || 1)] : [name, 0];
    };
    const later = (a, b) => {
      const [x, y] = [order(a), order(b)];
      return x[0] !== y[0] ? (x[0] < y[0] ? 1 : -1) : y[1] - x[1];
    };
    const aside = FS.readdir(storageFolder).filter((name) => name.startsWith(prefix)).sort(later);
    let removed = false;
    aside.forEach((name, i) => {
      const path = storageFolder + '/' + name;
      if (i === 0 && FS.stat(path).size <= largestDesign) return;
      FS.unlink(path);
      removed = true;
    });
    return removed;
  }

  const within = (path) => path === storageFolder || path.startsWith(storageFolder + '/');

  // ---- One tab keeps the design ----
  // The tab that holds the lock named below saves the design; another tab opened on the page
  // says so and offers to take it over. The tab that keeps it then writes what it holds, stops
  // saving and says so, and lets go; the new tab starts on the design as the other one left it.
  const LockName = 'zmatch design';
  const channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel(LockName) : null;
  let letGoOfTheDesign = null;
  const holding = () => new Promise((release) => { letGoOfTheDesign = release; });

  // The lock is asked for once more, to wait for: it comes when the other tab hands the design
  // over or is closed, or at once when the holder was this tab's previous page, still going.
  function holdTheDesign() {
    if (!navigator.locks || !channel) return Promise.resolve();
    return new Promise((resolve) => {
      const held = () => {
        resolve();
        return holding();
      };
      navigator.locks.request(LockName, {ifAvailable: true}, (lock) => {
        if (lock) return held();
        loading.remove();  // nothing loads until the other tab lets go
        declare('This design is open in another tab of zmatch, which keeps it.' + (page.onceKept ? ' ' + page.onceKept : ''), {
          label: 'Take it over here',
          run: () => {
            declare('Waiting for the other tab to let go of the design...');
            channel.postMessage('hand over');
          },
        });
        navigator.locks.request(LockName, () => {
          declare('');
          return held();
        });
        return null;
      }).catch(() => resolve());  // no locks here (site storage blocked): nothing to share
    });
  }

  // From the hand-over on this tab takes no edit: it shows the design as it handed it over until
  // it takes the design back, and then starts again on the design as the other tab leaves it.
  async function handOver() {
    if (!page.owner || !letGoOfTheDesign) return;
    // What this tab holds back is written first, then no more.
    if (page.running) {
      leaveTold = true;
      await atNextPoll(() => {});
    }
    page.owner = false;
    letGo();
    keys.length = 0;
    await whenStored();
    declare('zmatch: another tab has taken this design over and keeps it; this tab takes no edit until it takes ' +
            'the design back (Save design still downloads what it shows).', {
      label: 'Take it back here',
      run: () => {
        declare('Waiting for the other tab to let go of the design...');
        channel.postMessage('hand over');
        // The lock is let go of at once: the page loaded again asks for it as any start does.
        navigator.locks.request(LockName, () => location.reload());
      },
    });
    letGoOfTheDesign();
  }
  if (channel) channel.onmessage = (event) => event.data === 'hand over' && handOver();

  page.mountStorage = async (folder, design, previous, opened, largest, library) => {
    storageFolder = folder;
    page.designPath = design;
    previousPath = previous;
    openedPath = opened;
    largestDesign = largest;
    await holdTheDesign();
    // Typed and pressed while another tab kept the design: not meant for this one.
    keys.length = 0;
    changes.length = 0;
    FS.mkdirTree(folder);
    FS.mount(IDBFS, {}, folder);
    // Devices imported with the tools (web/tools.js), kept as the design is.
    page.libraryFolder = library;
    FS.mkdirTree(library);
    FS.mount(IDBFS, {}, library);
    // Every write to the storage passes here, the program's fsync included. A tab that does not
    // keep the design writes nothing. The fsync waits for a whole sync, which a closing page
    // never finishes: while the page is being left it answers at once, and the design goes to
    // the storage in a transaction of its own as it is renamed into place.
    const syncfs = IDBFS.syncfs;
    IDBFS.syncfs = (mount, populate, callback) =>
      (populate || (mayStore() && !leaving) ? syncfs(mount, populate, callback) : callback(null));
    // The program writes a design beside it and renames it over the old one, or moves an
    // unreadable one aside.
    const rename = FS.rename;
    FS.rename = (from, to) => {
      rename(from, to);
      const path = FS.lookupPath(to).path;
      if (!within(path)) return;
      pruneRefused();
      keep();
      if (path === page.designPath) describe();
      if (leaving && path === page.designPath && mayStore()) storeAtOnce([path]);
    };
    const error = await new Promise((resolve) => FS.syncfs(true, resolve));
    // No design kept yet (a first visit): the program's word that it starts a new one is no news.
    page.newDesign = !FS.analyzePath(design).exists;
    if (error) {
      // Said for as long as the page is open, and asked again before the tab closes.
      page.storageWorks = false;
      declare('zmatch: this browser keeps nothing for this page (its site storage is blocked): the design ' +
              'is lost when the tab is closed; Save design downloads it.');
    } else if (pruneRefused()) {
      keep();
    }
    previousLink.hidden = !page.storageWorks || readFile(previousPath) === null;
    page.running = true;
    started.splice(0).forEach((resolve) => resolve());
    describe();
  };
  const started = [];
  page.whenRunning = () => new Promise((resolve) => (page.running ? resolve() : started.push(resolve)));

  // Nothing is kept here: closing the tab would lose the design without a word.
  window.addEventListener('beforeunload', (event) => {
    if (page.storageWorks || readFile(page.designPath) === null) return;
    event.preventDefault();
    event.returnValue = '';
  });

  const readFile = (path) => {
    try {
      return FS.readFile(path);
    } catch (e) {
      return null;
    }
  };

  // ---- The design's name: that of the file it was opened from, or "design" ----
  // The downloads are named after it, as the desktop's tools name their files after the design's.
  // The previous design keeps its name beside it, and takes it back with it.
  const NameKey = 'zmatch design name', PreviousNameKey = 'zmatch previous design name';
  const storedName = (key) => {
    try {
      return localStorage.getItem(key) || '';
    } catch (e) {
      return '';
    }
  };
  page.designName = () => storedName(NameKey) || 'design';
  const fileStem = (fileName) =>
    (/\.zmatch$/i.test(fileName) ? fileName.slice(0, -7).replace(/[^\w.-]+/g, '-').replace(/^[.-]+/, '') : '');
  // The design named `stem` ('' for none) is kept now; with `keepsPrevious` the one it replaced
  // is kept beside it as the previous design.
  function nameDesign(stem, keepsPrevious) {
    const put = (key, value) => (value ? localStorage.setItem(key, value) : localStorage.removeItem(key));
    try {
      if (keepsPrevious) put(PreviousNameKey, storedName(NameKey));
      put(NameKey, stem);
    } catch (e) {
      // Nothing kept here: the downloads go by "design".
    }
  }

  function saveDesign() {
    try {
      download(FS.readFile(page.designPath), page.designName() + '.zmatch', 'application/toml');
    } catch (e) {
      say('Nothing to save yet: the design is saved once a frequency is entered.');
    }
  }
  document.getElementById('save').addEventListener('click', (event) => {
    event.preventDefault();
    saveDesign();
  });

  // A design from disk (chosen, or dropped on the page) is read by the program's own reader
  // first; only one that it reads replaces the kept design, and the page starts again on it.
  // Anything else leaves the design as it is and says why. The design it replaces is kept beside
  // it, and Previous design brings that one back the same way (so the two change places).
  const chooser = document.getElementById('chooser');
  const chooseDesign = () => chooser.click();
  document.getElementById('open').addEventListener('click', (event) => {
    event.preventDefault();
    chooseDesign();
  });
  chooser.addEventListener('change', () => {
    const file = chooser.files[0];
    chooser.value = '';  // the same file chosen again is a change too
    openFile(file);
  });
  // Anything dropped on the page is taken here, never opened by the browser in place of it.
  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
  });
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    const files = event.dataTransfer.files;
    if (files.length > 1) return say('zmatch: one design file at a time; nothing was opened.');
    openFile(files[0]);
  });
  const previousLink = document.getElementById('previousLink');
  document.getElementById('previous').addEventListener('click', (event) => {
    event.preventDefault();
    const bytes = readFile(previousPath);
    if (bytes) openDesign('the previous design', bytes.length, async () => bytes, undefined, storedName(PreviousNameKey));
  });
  function openFile(file) {
    if (file) openDesign(file.name, file.size, async () => new Uint8Array(await file.arrayBuffer()));
  }
  // Checks the `size` bytes that `read` resolves to and, once the program reads them as a design,
  // puts them in place of the kept design and starts again on them. Anything else leaves the
  // design as it is and says why. `mayReplace`, when given, is asked once they are found to be a
  // design. The downloads are named after `stem` from then on (by default the file `name`'s).
  async function openDesign(name, size, read, mayReplace, stem) {
    if (replacing) return;
    const refuse = (why) => say(`zmatch: ${name}: ${why}; the design is left as it is.`);
    // Why nothing may be opened now, or ''.
    const barred = () => (!page.running ? (page.ended === undefined ? 'zmatch has not started on the design yet' : 'zmatch has ended')
      : !page.storageWorks ? 'this browser keeps nothing for this page (its site storage is blocked), so no design can be opened'
      : !page.owner ? 'another tab keeps the design now' : '');
    if (barred()) return refuse(barred());
    if (size > largestDesign) return refuse('too large to be a design');
    const bytes = await read();
    // Put in place, read and removed in one task, so that two opens under way never read each
    // other's file.
    const problem = await atNextPoll(() => {
      FS.writeFile(openedPath, bytes);
      const answer = UTF8ToString(_zmatchCheckOpened());
      FS.unlink(openedPath);
      return answer;
    });
    if (problem) return refuse(problem);
    if (mayReplace && !(await mayReplace())) return;
    if (replacing) return;
    if (barred()) return refuse(barred());
    // No save of the program's may land over it from here on.
    replacing = true;
    await whenStored();
    // The design replaced is kept beside it, in the same transaction; opening the design that is
    // kept already leaves the previous one as it is.
    const was = {[page.designPath]: readFile(page.designPath), [previousPath]: readFile(previousPath)};
    const keepsPrevious = was[page.designPath] !== null && !same(was[page.designPath], bytes);
    if (keepsPrevious) FS.writeFile(previousPath, was[page.designPath]);
    FS.writeFile(page.designPath, bytes);
    if (await storeAtOnce(keepsPrevious ? [previousPath, page.designPath] : [page.designPath])) {
      // The page starts again on the design alone, without whatever its address carried.
      if (location.hash) history.replaceState(null, '', location.href.slice(0, location.href.length - location.hash.length));
      nameDesign(stem === undefined ? fileStem(name) : stem, keepsPrevious);
      location.reload();
    } else {
      for (const [path, bytes] of Object.entries(was)) {
        if (bytes) FS.writeFile(path, bytes);
        else if (readFile(path)) FS.unlink(path);
      }
      replacing = false;
      refuse('the browser did not keep it');
    }
  }
  const same = (a, b) => a.length === b.length && a.every((byte, i) => byte === b[i]);
  page.openDesign = openDesign;
  page.download = download;
  page.largestDesign = () => largestDesign;
  page.declare = declare;

  // ---- What the program calls ----
  page.say = say;
  page.takeKey = () => (keys.length ? keys.shift() : null);
  // Whether the pointer moved or a button changed since the last poll.
  page.takePointerNews = () => {
    const now = performance.now();
    for (const change of changes) if (change.polledAt === null) change.polledAt = now;
    const fresh = pointer.fresh;
    pointer.fresh = false;
    return fresh;
  };
  // What the program's next read of the pointer finds: each change of the buttons in turn, at the
  // place where it happened, then the pointer as it is ({buttons, x, y, change}). So a press and
  // a release between two reads both count, and a press is read where it was made, never as the
  // button held before it. A release is read twice: by the loop that it ends (CONT's repeat) and
  // by the wait for the buttons to come up after it, which would otherwise take the next press
  // for the button still held. A change left unread for ChangeLifetime after a poll took it (the
  // program reading keys alone) is forgotten, as the desktop forgets such a press.
  const ChangeLifetime = 500;  // ms
  page.readPointer = () => {
    const now = performance.now();
    while (changes.length && changes[0].polledAt !== null && now - changes[0].polledAt > ChangeLifetime) changes.shift();
    if (!changes.length) return {buttons: pointer.buttons, x: pointer.x, y: pointer.y, change: false};
    const next = changes[0];
    if (!next.released || ++next.reads >= 2) changes.shift();
    return {buttons: next.buttons, x: next.x, y: next.y, change: true};
  };
  // Resolves when input (or a task for the next poll) arrives, or after `ms` when that is not
  // below 0. `idle`: the program has nothing else to do.
  page.inputArrived = (ms, idle) => new Promise((resolve) => {
    if (keys.length || pointer.fresh || atPoll.length || leaveTold) {
      resolve();
      return;
    }
    const timer = ms >= 0 ? setTimeout(arrived, ms) : null;
    wake = () => {
      clearTimeout(timer);
      resolve();
    };
    page.waiting = idle;
  });
  // A hidden page gets no frames: it paints at once, and a page being hidden stops waiting.
  let frameWake = null;
  page.nextFrame = () => new Promise((resolve) => {
    if (document.hidden) return resolve();
    frameWake = resolve;
    requestAnimationFrame(frameCame);
  });
  function frameCame() {
    const w = frameWake;
    frameWake = null;
    if (w) w();
  }
  // Tasks that need the program's own code run at its next poll (WebBackend.cpp).
  const atPoll = [];
  const atNextPoll = (task) => new Promise((resolve) => {
    atPoll.push(() => resolve(task()));
    arrived();
  });
  page.runAtPoll = () => atPoll.splice(0).forEach((task) => task());
  page.paint = (rgba) => {
    picture.data.set(rgba);
    sourceContext.putImageData(picture, 0, 0);
    show();
    page.painted.forEach((each) => each());
    page.frames++;
    if (page.firstFrameAt === null) {
      page.firstFrameAt = performance.now();
      loading.remove();
    }
  };
  page.showCanvas = (shown) => {
    canvas.style.visibility = shown ? 'visible' : 'hidden';
  };
  page.showCursor = (shown) => {
    canvas.style.cursor = shown ? 'default' : 'none';
  };
  // The print job's lines end in line feed and carriage return, as the printer wants them; the
  // downloaded text file has plain line feeds.
  page.offerListing = (bytes) => {
    const text = bytes.filter((byte, i) => !(byte === 13 && i > 0 && bytes[i - 1] === 10));
    download(text, 'zmatch-listing.txt', 'text/plain');
  };
  page.programEnded = (code) => {
    page.ended = code;
    page.running = false;
    declare(code === 0 ? 'zmatch has ended: reload the page to start again.'
                       : 'zmatch has ended with status ' + code + ': reload the page to start again.');
  };
  page.failed = () => {
    loading.remove();
    declare('zmatch could not be started in this browser. Reload the page to try again.');
  };
  return page;
})();

// The program's own messages (on the desktop, its terminal's) appear below the canvas; the
// runtime's appear in the browser's console only. No key is read from a terminal.
Module.printErr = (text) => {
  console.warn(text);
  const page = Module.zmatchPage;
  if (page.newDesign && /^zmatch: no autosaved design in /.test(text)) return;
  if (text.startsWith('zmatch')) page.say(text);
};
// A program that cannot be fetched or compiled ends in an abort, or (the network failing) in a
// promise that nobody awaits: either way the page says it in one sentence.
Module.onAbort = () => Module.zmatchPage.failed();
Module.onRuntimeInitialized = () => { Module.zmatchPage.loaded = true; };
window.addEventListener('unhandledrejection', () => Module.zmatchPage.loaded || Module.zmatchPage.failed());
Module.stdin = () => null;
