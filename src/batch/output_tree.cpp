/*
 * Works out where each directory's DWCs go and refuses layouts that would mix them with the
 * sources or with each other. mirrorInto has Mirror fill in each output path, then copies it into
 * the archive records in the form dwcDirectoryOf gives. Refusals collect in found.unusable, so the
 * caller has to look there before it goes on to makeOutputDirectory, which creates the folder.
 */
#include "batch/output_tree.h"

#include <map>

#include "dos/host_folder.h"
#include "dos/output_folder.h"

namespace batch {

namespace {

// "dwcs" and "bbs" give "dwcs/bbs"; "." and "bbs" "bbs"; a name of none, the directory.
std::string joined(const std::string& directory, const std::string& name) {
    if (name.empty()) return directory;
    return directory == "." ? name : hostPathIn(directory, name);
}

// The name a DIR's tree goes under in the output: a folder's own name (by
// its path's text: "." in /home/ann/bbs is bbs), an image's without its
// extension, a DOS directory's last element (a drive's root: its letter).
std::string nameOf(const BatchDirectory& directory) {
    if (!directory.dosTarget.empty()) {
        const std::size_t backslash = directory.dosTarget.rfind('\\');
        return backslash == std::string::npos ? directory.dosTarget.substr(0, 1) : directory.dosTarget.substr(backslash + 1);
    }
    const std::string path = dos::absoluteHostPathText(directory.given);
    // For "/" the name comes out empty, which joined takes as the output directory itself.
    std::string name = path.substr(path.rfind('/') + 1);
    // A dot in first place is no extension: "one.img" gives "one", but ".img" stays whole.
    if (!directory.image.empty() && name.rfind('.') != std::string::npos && name.rfind('.') > 0) name.resize(name.rfind('.'));
    return name;
}

class Mirror {
public:
    Mirror(BatchDirectories& found, const std::string& output) : found_(found), output_(withoutTrailingSlashes(output)) {}

    void check(bool recursive) {
        const dos::FolderPlace top = dos::placeOfFolder(output_);
        if (top.blocked) return refuse(output_, "cannot be the output directory: " + *top.blocked);
        // Unlike the test for each directory below, this one doesn't ask whether the folder
        // exists: an output still to be made is judged by its nearest folder.
        if (recursive && top.nearest && found_.walked.count(*top.nearest))
            return refuse(output_, "the output directory lies inside a tree that -r converts - give one outside it");
        // Keyed by absolute path, so that relative spellings compare alike. The pointers stay
        // valid because the loop changes directories in place and never adds any.
        std::map<std::string, const BatchDirectory*> taken;
        for (BatchDirectory& directory : found_.directories) {
            directory.output = joined(joined(output_, nameOf(directory)), directory.below);
            const dos::FolderPlace place = dos::placeOfFolder(directory.output);
            if (place.blocked)
                return refuse(directory.output, "cannot take the DWCs of " + directory.shown + ": " + *place.blocked);
            if (place.exists && place.nearest && found_.walked.count(*place.nearest))
                return refuse(directory.output, "the DWCs of " + directory.shown +
                                                    " would go into a directory this batch converts - give another output directory");
            // emplace leaves an existing entry alone, so on a clash `other` is the earlier
            // directory: a/bbs and b/bbs both map to dwcs/bbs, and the message names the two.
            const auto [other, added] = taken.emplace(dos::absoluteHostPathText(directory.output), &directory);
            if (!added)
                return refuse(directory.output, "the DWCs of both " + other->second->shown + " and " + directory.shown +
                                                    " would go there - convert them in two batches");
            if (place.exists) namesThere(directory);
        }
    }

private:
    void refuse(const std::string& given, const std::string& why) { found_.unusable.push_back({given, why}); }

    // Each archive's DWC goes to the output directory; one that stands
    // there is replaced in place, under its own spelling.
    static void namesThere(BatchDirectory& directory) {
        // Matching goes by DOS name, the record takes the long one: for GAMES, an entry
        // "games.dwc" with DOS name GAMES.DWC sets dwcName to "games.dwc". Without a match dwcName
        // stays as it was.
        const dos::HostFolder folder = dos::readHostFolder(directory.output);
        for (SelectedArchive& archive : directory.archives)
            for (const dos::HostFolderEntry& found : folder.entries)
                if (found.entry.dosName == archive.baseName + ".DWC") archive.record.dwcName = found.entry.longName;
    }

    BatchDirectories& found_;
    std::string output_;
};

}  // namespace

void mirrorInto(BatchDirectories& found, const std::string& output, bool recursive) {
    // check stops at its first refusal, so directories after that one have no output set by it
    // when the loop below runs.
    Mirror(found, output).check(recursive);
    for (BatchDirectory& directory : found.directories)
        for (SelectedArchive& archive : directory.archives) archive.record.dwcDirectory = dwcDirectoryOf(directory);
}

std::string dwcDirectoryOf(const BatchDirectory& directory) {
    if (directory.output.empty()) return {};
    // The slash lets a file name follow directly; the root already ends in one and would otherwise
    // become "//".
    return directory.output == "/" ? "/" : directory.output + "/";
}

std::optional<std::string> makeOutputDirectory(const BatchDirectory& directory) {
    if (directory.output.empty()) return std::nullopt;
    if (const std::optional<std::string> refused = dos::makeHostFolders(directory.output))
        return "its output directory " + directory.output + " cannot be made: " + *refused;
    return std::nullopt;
}

}  // namespace batch
