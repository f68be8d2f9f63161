// Share design: the design travels in the page's own address, after '#design=' (the design file
// compressed with deflate and written in base64url), a part of the address that the browser
// keeps to itself and never sends to a server. Opening such an address opens that design through
// Open design's checks, and asks first when this browser keeps a different one.
(() => {
  const page = Module.zmatchPage;
  const Key = '#design=';
  // Longer links are cut by the mail programs and chat services they would travel through.
  const LongestLink = 32768;  // characters
  const LinkName = 'the shared link';

  async function squeeze(bytes, stream) {
    return new Uint8Array(await new Response(new Blob([bytes]).stream().pipeThrough(stream)).arrayBuffer());
  }

  function toBase64Url(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  // The bytes of a link's text, or null when it is no base64url.
  function fromBase64Url(text) {
    if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) return null;
    const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
    return Uint8Array.from(binary, (c) => c.charCodeAt(0));
  }

  // Inflates at most `largest` + 1 bytes, so that a small link cannot swell without end: the
  // caller finds more than `largest` too large. Null when the data is no deflate stream.
  async function inflate(bytes, largest) {
    const reader = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw')).getReader();
    const parts = [];
    let size = 0;
    try {
      for (;;) {
        const {done, value} = await reader.read();
        if (done) break;
        parts.push(value);
        size += value.length;
        if (size > largest) {
          reader.cancel().catch(() => {});
          break;
        }
      }
    } catch (e) {
      return null;
    }
    const whole = new Uint8Array(size);
    let at = 0;
    for (const part of parts) {
      whole.set(part, at);
      at += part.length;
    }
    return whole;
  }

  const kept = () => {
    try {
      return FS.readFile(page.designPath);
    } catch (e) {
      return null;
    }
  };
  const same = (a, b) => a.length === b.length && a.every((byte, i) => byte === b[i]);
  const withoutDesign = () => location.href.slice(0, location.href.length - location.hash.length);

  // Browsers before 2023 have no deflate of their own.
  const canPack = typeof CompressionStream === 'function' && typeof DecompressionStream === 'function';
  const NoPacking = 'this browser cannot unpack shared links (it is too old)';

  document.getElementById('share').addEventListener('click', async (event) => {
    event.preventDefault();
    if (!canPack) return page.say('zmatch: this browser cannot make shared links (it is too old); Save design downloads the design.');
    const design = kept();
    if (!design) return page.say('Nothing to share yet: the design is saved once a frequency is entered.');
    const link = withoutDesign() + Key + toBase64Url(await squeeze(design, new CompressionStream('deflate-raw')));
    if (link.length > LongestLink)
      return page.say(`zmatch: the design is too large for a link (${link.length} characters, at most ${LongestLink}); ` +
                      'Save design downloads it as a file instead.');
    history.replaceState(null, '', link);
    let copied = false;
    try {
      await navigator.clipboard.writeText(link);
      copied = true;
    } catch (e) {
      // No clipboard for this page (an address other than localhost without https): the
      // address bar holds the link.
    }
    page.say(`The address of this page now carries the design as it is now (${copied ? 'copied; ' : ''}` +
             `${link.length} characters): send it or bookmark it. The design is in the part after '#', ` +
             'which the browser never sends to a server.');
  });

  // A link that carries a design: once the program runs on the kept design, the link's design is
  // read by the program's reader and opened, after asking when another design is kept. The link
  // stays in the address until that is settled (while another tab keeps the design, too, and
  // across a reload meanwhile); from then on a reload starts on the kept design, not on the link.
  async function openLink() {
    if (!location.hash.startsWith(Key)) return;
    const text = location.hash.slice(Key.length);
    const settled = () => {
      if (location.hash.slice(Key.length) === text) history.replaceState(null, '', withoutDesign());
    };
    const refuse = (why) => {
      settled();
      page.say(`zmatch: ${LinkName}: ${why}; the design is left as it is.`);
    };
    if (!canPack) return refuse(NoPacking);
    page.onceKept = 'The shared link stays in this tab\'s address: take the design over here to open it.';
    await page.whenRunning();
    page.onceKept = '';
    const packed = fromBase64Url(text);
    const bytes = packed && (await inflate(packed, page.largestDesign()));
    if (!bytes) return refuse('it carries no design (it is cut short, or was not made by Share design)');
    const current = kept();
    if (current && same(current, bytes)) {
      settled();
      return page.say('The shared design is the one kept here.');
    }
    // Opened, the page starts again without the link; refused or declined, it is dropped here.
    await page.openDesign(LinkName, bytes.length, async () => bytes, current && (() => new Promise((answer) => {
      page.declare('The shared link carries a design other than the one kept in this browser.', {
        label: 'Open the shared design',
        run: () => {
          page.declare('');
          answer(true);
        },
      }, {
        label: 'Keep mine',
        run: () => {
          page.declare('');
          answer(false);
        },
      });
    })));
    settled();
  }
  window.addEventListener('hashchange', openLink);
  openLink();
})();
