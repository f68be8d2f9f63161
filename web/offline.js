// The page offline and as an installed app: the service worker (sw.js) keeps this version's
// files. The program's file is loaded with the version in its address (zmatch.js?v=VERSION, set
// by the build); its WebAssembly is fetched with the same, so the two always match.
(() => {
  const script = document.currentScript;
  const version = script ? new URL(script.src).search : '';
  Module.locateFile = (name, prefix) => prefix + name + version;
  // Workers exist only for pages served over https or from this machine.
  if ('serviceWorker' in navigator)
    window.addEventListener('load', () => navigator.serviceWorker.register('sw.js', {updateViaCache: 'none'})
      .catch((error) => console.warn('The page cannot work offline here: ' + error.message)));
})();
