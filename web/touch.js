// The magnifier: on a touch screen where the program's screen is shown too small for a finger
// (its 16-pixel arrows under 44 CSS px), a tap on the screen does not act on it but brings up
// a magnified view of the part around the tap, at a size where every button of the screens is
// at least 60 CSS px. Fingers on the magnified view are fingers on the screen there: a tap
// clicks, a finger held holds the button, as on the canvas of a larger screen. A tap elsewhere
// on the screen moves the view there; Close puts it away. The canvas itself is then left to the
// browser's own gestures: a pinch zooms the page, a finger pans a zoomed one.
// On a phone held upright the page keeps to the top and the view takes the room below the
// canvas; held sideways, the half of the window away from the tap. The strip of buttons below
// the canvas goes along with the view, in its bar, while it is shown.
Module.zmatchTouch = (() => {
  const Width = 640, Height = 480;
  const ArrowPixels = 16;        // the smallest button of the screens, in the program's pixels
  const TargetCss = 44;          // the platform's smallest comfortable target, CSS px
  const Scale = 3.75;            // CSS px per program pixel in the view: a 16-pixel arrow is 60
  const FingertipCss = 28;       // a tap this close to the screen's edge still lands on it
  const TapSlopCss = 12;         // a finger that moved further was a pan, not a tap
  const BorderCss = 2;           // the view's frame
  const page = Module.zmatchPage;
  const canvas = document.getElementById('screen');

  // The magnifier's look, with the rest of it here.
  const style = document.createElement('style');
  style.textContent = `
    #loupe { position: fixed; z-index: 5; display: flex; flex-direction: column; align-items: center;
             box-sizing: border-box; background: #000; border: ${BorderCss}px solid #5ff; }
    #loupe[hidden] { display: none; }
    #loupe.upright { left: 0; right: 0; bottom: 0; }
    #loupe #touchStrip { flex: 1 1 auto; flex-wrap: nowrap; padding: 0; gap: 4px; }
    #loupe:not(.upright) { top: 0; bottom: 0; right: 0; width: 50vw; }
    #loupe.left { left: 0; right: auto; }
    .loupeBar { display: flex; gap: 4px; align-items: stretch; box-sizing: border-box; width: 100%; padding: 4px; }
    .loupeBar button, body.magnifying #touchStrip button {
      flex: 1 1 0; min-width: ${TargetCss + 12}px; min-height: ${TargetCss + 12}px; padding: 0 4px; font-size: 13px;
      background: #222; color: #fff; border: 1px solid #5ff; border-radius: 4px; }
    #loupeView { display: block; touch-action: none; }
    body.magnifying #screen { touch-action: manipulation; }
    @media (orientation: portrait) { body.magnifying #frame { margin-top: 0; } }`;
  document.head.append(style);

  const loupe = document.createElement('div');
  loupe.id = 'loupe';
  loupe.hidden = true;
  loupe.setAttribute('role', 'region');
  loupe.setAttribute('aria-label', 'Magnified part of the screen');
  const bar = document.createElement('div');
  bar.className = 'loupeBar';
  const close = document.createElement('button');
  close.type = 'button';
  close.id = 'loupeClose';
  close.textContent = 'Close';
  close.setAttribute('aria-label', 'Close the magnifier');
  bar.append(close);
  const strip = document.getElementById('touchStrip');
  const stripPlace = {parent: strip.parentNode, before: strip.nextSibling};
  const view = document.createElement('canvas');
  view.id = 'loupeView';
  loupe.append(bar, view);
  document.body.append(loupe);
  const viewContext = view.getContext('2d', {alpha: false});

  // The part of the screen shown, in the program's pixels.
  const shown = {left: 0, top: 0, width: 0, height: 0};
  const touch = {
    enabled: navigator.maxTouchPoints > 0 || matchMedia('(pointer: coarse)').matches,
    magnifying: false,  // taps on the canvas bring up the view instead of acting
    shown,
    scale: Scale,
  };

  // Magnify where the screen's buttons are smaller than a fingertip.
  function decide() {
    const r = canvas.getBoundingClientRect();
    const small = r.width > 0 && (r.width / Width) * ArrowPixels < TargetCss;
    const was = touch.magnifying;
    touch.magnifying = touch.enabled && small;
    page.fingersElsewhere = touch.magnifying;
    document.body.classList.toggle('magnifying', touch.magnifying);
    if (!touch.magnifying) hide();
    // The strip's larger buttons take room from the canvas, or give it back.
    if (touch.magnifying !== was) page.fit();
    // A view open when the phone turns is laid out anew for the new shape, around the same pixel.
    if (touch.magnifying && !loupe.hidden) {
      const now = canvas.getBoundingClientRect();
      showAround(centre.x, centre.y, now.left + ((centre.x + 0.5) / Width) * now.width);
    }
  }

  function draw() {
    if (loupe.hidden) return;
    viewContext.imageSmoothingEnabled = false;
    viewContext.drawImage(page.source, shown.left, shown.top, shown.width, shown.height, 0, 0, view.width, view.height);
  }
  page.painted.push(draw);

  // The view around the program's pixel (x, y), placed away from the tap at client x `cx`.
  const centre = {x: 0, y: 0};
  function showAround(x, y, cx) {
    centre.x = x;
    centre.y = y;
    const upright = window.innerHeight >= window.innerWidth;
    loupe.hidden = false;
    bar.append(strip);
    loupe.classList.toggle('upright', upright);
    loupe.style.top = upright ? canvas.getBoundingClientRect().bottom + 'px' : '';
    loupe.classList.toggle('left', !upright && cx > window.innerWidth / 2);
    const edges = bar.offsetHeight + 2 * BorderCss;
    const room = upright ? {w: window.innerWidth - 2 * BorderCss, h: window.innerHeight - canvas.getBoundingClientRect().bottom - edges}
                         : {w: window.innerWidth / 2 - 2 * BorderCss, h: window.innerHeight - edges};
    // At least a keypad key and its neighbours, even where the page leaves less room.
    const cssWidth = Math.floor(room.w), cssHeight = Math.floor(Math.max(room.h, 3 * TargetCss));
    shown.width = Math.min(Width, Math.floor(cssWidth / Scale));
    shown.height = Math.min(Height, Math.floor(cssHeight / Scale));
    shown.left = Math.min(Math.max(Math.round(x - shown.width / 2), 0), Width - shown.width);
    shown.top = Math.min(Math.max(Math.round(y - shown.height / 2), 0), Height - shown.height);
    const ratio = window.devicePixelRatio || 1;
    view.style.width = shown.width * Scale + 'px';
    view.style.height = shown.height * Scale + 'px';
    view.width = Math.round(shown.width * Scale * ratio);
    view.height = Math.round(shown.height * Scale * ratio);
    draw();
  }
  function hide() {
    if (loupe.hidden) return;
    loupe.hidden = true;
    stripPlace.parent.insertBefore(strip, stripPlace.before);
    if (held !== null) {
      held = null;
      page.finger('up', null);
    }
  }
  close.addEventListener('click', hide);
  window.addEventListener('resize', decide);
  page.fitted.push(decide);

  // A tap on or beside the canvas (within a fingertip of it), outside the page's own controls.
  const tap = {id: null, x: 0, y: 0, moved: false};
  const onControl = (target) => target.closest && target.closest('a, button, input, summary, details, #loupe, #help, #tools');
  document.addEventListener('pointerdown', (event) => {
    if (!touch.magnifying || event.pointerType !== 'touch' || onControl(event.target)) return;
    if (tap.id !== null) {
      tap.id = null;  // a second finger: a pinch, the browser's
      return;
    }
    // Its mouse events, which would press the button where it landed, never come.
    if (event.target === canvas) event.preventDefault();
    tap.id = event.pointerId;
    tap.x = event.clientX;
    tap.y = event.clientY;
    tap.moved = false;
  });
  document.addEventListener('pointermove', (event) => {
    if (event.pointerId === tap.id && Math.hypot(event.clientX - tap.x, event.clientY - tap.y) > TapSlopCss) tap.moved = true;
  });
  document.addEventListener('pointercancel', (event) => {
    if (event.pointerId === tap.id) tap.id = null;
  });
  document.addEventListener('pointerup', (event) => {
    if (event.pointerId !== tap.id) return;
    tap.id = null;
    if (tap.moved) return;
    const r = canvas.getBoundingClientRect();
    const cx = event.clientX, cy = event.clientY;
    if (cx < r.left - FingertipCss || cx > r.right + FingertipCss || cy < r.top - FingertipCss || cy > r.bottom + FingertipCss)
      return;
    const x = Math.min(Math.max((cx - r.left) * Width / r.width, 0), Width - 1);
    const y = Math.min(Math.max((cy - r.top) * Height / r.height, 0), Height - 1);
    showAround(x, y, cx);
  });

  // Fingers on the view: the first one is the screen's finger, held while it stays down.
  let held = null;
  const under = (event) => {
    const r = view.getBoundingClientRect();
    const x = Math.floor(shown.left + (event.clientX - r.left) / Scale);
    const y = Math.floor(shown.top + (event.clientY - r.top) / Scale);
    return {x: Math.min(Math.max(x, shown.left), shown.left + shown.width - 1),
            y: Math.min(Math.max(y, shown.top), shown.top + shown.height - 1)};
  };
  view.addEventListener('pointerdown', (event) => {
    event.preventDefault();
    if (held !== null) return;
    held = event.pointerId;
    view.setPointerCapture(event.pointerId);
    page.finger('down', under(event));
  });
  view.addEventListener('pointermove', (event) => {
    if (event.pointerId === held) page.finger('move', under(event));
  });
  for (const end of ['pointerup', 'pointercancel'])
    view.addEventListener(end, (event) => {
      if (event.pointerId !== held) return;
      held = null;
      page.finger(end === 'pointerup' ? 'up' : 'cancel', under(event));
    });
  view.addEventListener('contextmenu', (event) => event.preventDefault());

  // What a finger does here, in place of the keys and mouse of the desktop.
  if (touch.enabled) {
    const hint = document.getElementById('hint');
    const words = [...hint.childNodes].find((node) => node.nodeType === Node.TEXT_NODE && node.textContent.trim());
    if (words) words.textContent = 'Tap the screen to magnify that part. ';
  }
  decide();
  return touch;
})();
