#pragma once
// kavren -o: a DWC that a job's run copies into its output directory is made
// there under its DOS name, since nothing there lends it the spelling of
// its ARC (the rule for new files, dos/directory_listing.h). The job then
// gives it the host name it takes beside its ARC ("My Stuff.dwc" for
// MY_S~PLG.DWC, "games.dwc" for GAMES.DWC beside games.arc), never over an
// entry; a DWC that stood there was replaced in place and keeps its name,
// and names inside a diskette image are 8.3 names already. A DWC that
// cannot be renamed keeps its DOS name, which is then the name its record gives.

#include <string>
#include <vector>

#include "conversion/conversion.h"
#include "dos/session.h"

namespace batch {

void spellAsBesideTheirArcs(const dos::Session& session, const std::string& target, const std::string& destination,
                            const std::vector<conversion::ArchiveRun>& archives);

}  // namespace batch
