#pragma once
// The plan of converting one archive: its steps in order, as the rows of one
// table that the conversion walks (archive_converter.h). A row is a command
// the interpreter runs in the work directory, kavren's own check of the new
// archive against its ARC, or the delete of the new archive from the work
// directory; a row with a progress line has a blank line and that line
// printed first. With the target A:\ARCS and the base name FOO:
//
//   PKunpak A:\ARCS\FOO                  after "UNarcing FOO"
//   DWC -M= FOO *.*                      after "COMPRESSING FOO"
//   DWC -T FOO                           after "CHECKING FILE INTEGRATY"
//   C:\ABCD1234\FOO.DWC checked against A:\ARCS\FOO.ARC
//   COPY *.dwc A:\ARCS\                  after "COPYING FOO.DWC to Original Subdirectory"
//   *.DWC deleted from the work directory
//
// The copy names the target with a trailing backslash, so that it lands only
// in the directory that was listed (the interpreter takes a destination
// ending in one as a directory that must exist). A batch that writes its
// DWCs elsewhere (kavren -o DIR) gives the directory they go to, such as
// E:, instead; the copy then reads
//
//   COPY *.dwc E:\                       after "COPYING FOO.DWC to Output Subdirectory"

#include <string>
#include <string_view>
#include <vector>

namespace conversion {

// A command the interpreter runs; the unpack is one whose exit status may
// also say why the archive could not be read (damaged, truncated, an unknown
// method).
enum class StepKind { unpack, command, verify, deleteNew };

struct PlanStep {
    std::string name;      // names the step in "*** FOO NOT converted - NAME failed"
    std::string progress;  // the progress line; empty: none
    StepKind kind = StepKind::command;
    std::string subject;   // the command line; the new archive (verify); the files deleted (deleteNew)
    std::string against;   // verify: the ARC the new archive came from
};

// `baseName` holds only DOS file-name characters; `destination` is where the
// new DWC is copied: the target itself, or the directory of a batch's output.
std::vector<PlanStep> conversionPlan(std::string_view target, std::string_view destination, const std::string& baseName);

}  // namespace conversion
