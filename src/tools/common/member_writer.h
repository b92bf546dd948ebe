#pragma once
// The one extraction policy of both archivers: which stored member names are
// written, under what name, over what, and how.
//
//  - The name follows the DOS layer's member-name rule (dos/member_name_rule.h):
//    an 8.3 name that is no device name is that DOS name, and a new file of
//    it is made in the member's own spelling ("coreutil.txt"); any other
//    safe name (a device name among them) is written under its own bytes.
//    Both go through the layer's long-name calls when the file is new, so
//    DOS sees it under its DOS name or alias, no neighbour lends it another
//    spelling and no device is ever opened; anything else is refused.
//  - Members go into the current DOS directory only, found once per run; a
//    DOS name is looked up in it through the layer's directory cache, so a
//    member costs no search of the directory. Long names are looked up in
//    one listing of the directory, made when the first long name comes and
//    kept up to date by the writer's own writes.
//  - Never over the archive being read, never over a directory of that name,
//    never over a file the extraction did not write itself unless told to
//    overwrite, never over a read-only file, and only into a directory that
//    takes new entries (refusalToWrite, write_refusal.h).
//  - A member is decoded into a staged file (a hidden temporary name beside
//    its target) and put in place only when its data checked out, so a bad
//    member leaves nothing behind. The decoder's blocks go straight into the
//    file (archive/io/dos_file_stream.h DosFileSink), uncopied.

#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "archive/common/byte_stream.h"
#include "archive/common/member_result.h"
#include "dos/member_name_rule.h"
#include "dos/session.h"

namespace tools {

class MemberWriter {
public:
    struct Options {
        std::optional<dos::FileIdentity> archive;  // the archive being read, never written over
        bool overwrite = false;                    // files that were there may be replaced
        bool durable = false;                      // each member flushed to disk before it is put in place
    };

    // Lists the current DOS directory; throws ToolError when it cannot.
    MemberWriter(dos::Session& session, Options options);

    // Where a stored name would be written, or why it is not.
    struct Target {
        dos::MemberName name;   // kind dosName or longName, unless refused
        std::string shown;      // the name for messages: the DOS name, or the stored one escaped
        std::string refusal;    // empty when the member may be written
        bool replacesOwn = false;  // an earlier member of the same name stands there
        bool isNew = true;         // nothing stands under its name: the file is made in its spelling
    };
    Target target(std::string_view storedName) const;

    // Stages the member under its target's name, lets `decode` fill it and
    // puts it in place when the result is ok; otherwise nothing is left. The
    // result says how decoding went; a failure to write throws
    // std::system_error or ToolError, and leaves nothing either.
    using Decode = std::function<archive::MemberResult(archive::ByteSink&)>;
    archive::MemberResult write(const Target& target, std::optional<std::time_t> modified, const Decode& decode);

private:
    struct Existing {
        bool isDirectory = false;
        bool readOnly = false;
        std::string dosName;        // empty for a member this run wrote under a long name
        std::optional<dos::FileIdentity> identity;  // when looked up already
    };
    std::optional<Existing> existingDosName(const std::string& name) const;
    std::optional<Existing> existingLongName(const std::string& name) const;

    dos::Session& session_;
    Options options_;
    dos::Directory directory_;
    bool takesNewEntries_ = true;
    std::set<std::string> written_;  // member names (MemberName::name) this run put in place
    mutable std::optional<std::map<std::string, Existing>> longNames_;  // the directory's entries by their stored names
};

}  // namespace tools
