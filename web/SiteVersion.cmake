# Stamps a version on the site: a digest of the program's files, the tools' and the page's,
# written into the page's address of the program (zmatch.js?v=VERSION) and into the service
# worker, and alone in version.json. The page asks for the tools' files with the same version.
#   cmake -DSOURCE=web -DSITE=build-web/site -P web/SiteVersion.cmake
set(digests "")
foreach(file ${SITE}/zmatch.js ${SITE}/zmatch.wasm ${SOURCE}/index.html ${SOURCE}/sw.js
             ${SOURCE}/manifest.webmanifest ${SITE}/tools-worker.js ${SITE}/zmatch-export.js
             ${SITE}/zmatch-export.wasm ${SITE}/zmatch-synth.js ${SITE}/zmatch-synth.wasm
             ${SITE}/zmatch-library.js ${SITE}/zmatch-library.wasm)
  file(SHA256 ${file} digest)
  string(APPEND digests ${digest})
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 ZMATCH_SITE_VERSION)
file(READ ${SOURCE}/index.html page)
string(REPLACE "src=\"zmatch.js\"" "src=\"zmatch.js?v=${ZMATCH_SITE_VERSION}\"" page "${page}")
file(WRITE ${SITE}/index.html "${page}")
configure_file(${SOURCE}/sw.js ${SITE}/sw.js @ONLY)
# What the server holds now, for an open page to compare with its own before it fetches more.
file(WRITE ${SITE}/version.json "{\"version\": \"${ZMATCH_SITE_VERSION}\"}\n")
file(COPY_FILE ${SOURCE}/manifest.webmanifest ${SITE}/manifest.webmanifest)
