// The folder zmatch-synth writes its candidates into, as DIR/1.zmatch, DIR/2.zmatch ...: looked
// at before the search, and written as a whole set or not at all. The design read is never
// written over, nor a numbered design of an earlier run unless the user asks for that.
#pragma once

#include <string>
#include <vector>

// "" when a run may write its candidates into `folder`, otherwise why not (naming the folder
// once). Refused: a path that is no folder; a folder whose numbered designs include the design
// read (`input`, the same file, also through a link); a numbered name that is no design file; and
// numbered designs of an earlier run, unless `replace`. A folder that does not exist yet is fine.
std::string checkCandidateFolder(const std::string& folder, const std::string& input, bool replace);

// Writes texts[k] as FOLDER/(k+1).zmatch, the whole set or nothing, after checking the folder
// again as above. Every file is first written and flushed in a private folder inside FOLDER; then
// the earlier run's numbered designs are moved aside and the new ones moved into place, and only
// when all stand are the earlier ones (those replaced, and those numbered past the new set)
// removed. On any failure the folder is left as it was (one the run made is removed again)
// and `problem` says why. `said` receives one line per file: "wrote F", "replaced F" or "removed F".
bool writeCandidateSet(const std::string& folder, const std::string& input, bool replace,
                       const std::vector<std::string>& texts, std::vector<std::string>& said,
                       std::string& problem);
