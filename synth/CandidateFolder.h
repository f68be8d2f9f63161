// The folder zmatch-synth writes its candidates into, as DIR/1.zmatch, DIR/2.zmatch ...: looked
// at before the search, and written as a whole set or not at all. The design read is never
// written over, nor a numbered design of an earlier run unless the user asks for that.
#pragma once

#include <string>
#include <vector>

// "" when a run may write its candidates into `folder`, otherwise why not (naming the folder
// once). Refused: a path that is no folder; a folder whose numbered designs include the design
// read (`input`, the same file, also through a link); a numbered name that is no design file;
// numbered designs of an earlier run, unless `replace`; and a folder no file can be made in (or,
// when it does not exist yet, the nearest folder above it). What an interrupted run left in the
// folder is finished or undone first (see writeCandidateSet).
std::string checkCandidateFolder(const std::string& folder, const std::string& input, bool replace);

// Writes texts[k] as FOLDER/(k+1).zmatch, the whole set or nothing, after checking the folder
// again as above. Every file is first written and flushed in a private folder inside FOLDER
// (.zmatch-synth-XXXXXX), with a copy of each earlier design; a file in it then marks the set
// complete, and the new designs are renamed into place and those numbered past the new set
// removed. On any failure the folder is left as it was (one the run made is removed again) and
// `problem` says why. SIGINT, SIGTERM, SIGHUP and SIGQUIT wait until the set is whole. A run
// stopped otherwise (killed, a power cut) leaves its private folder, and the next run into the
// folder finishes it (a complete set goes into place) or removes it (an incomplete one, the
// earlier designs untouched). Two runs into one folder take turns. `said` receives one line per
// file: "wrote F", "replaced F" or "removed F".
bool writeCandidateSet(const std::string& folder, const std::string& input, bool replace,
                       const std::vector<std::string>& texts, std::vector<std::string>& said,
                       std::string& problem);

// Tests stop a set going into place as a kill would, before its step `step` (1, 2 ...): answer
// true to stop there, leaving everything as it is. nullptr: never.
extern bool (*candidateSetStop)(int step);
