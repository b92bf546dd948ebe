#pragma once
// Writes a DWC archive from the start of an ArchiveSink: each member's data
// as it is added, then, in finish(), the member headers and the trailer.
// Each member is stored by LZW or as it is, whichever is smaller; memory does
// not grow with a member's size (see member_packer.h for how), only by one
// header per member.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archive/common/byte_stream.h"
#include "archive/dwc/archive_sink.h"
#include "archive/dwc/dwc_layout.h"
#include "archive/dwc/member_input.h"
#include "archive/dwc/member_packer.h"

namespace archive::dwc {

class DwcWriter {
public:
    // `effort` is how hard add() works at making members small (member_packer.h).
    explicit DwcWriter(ArchiveSink& sink, Effort effort = Effort::standard) : sink_(sink), effort_(effort) {}

    // Packs a member under `name` (a base name of at most 12 characters).
    // Throws FormatError when the member or the archive outgrows DWC's 32-bit
    // sizes or the member count limit, or when the input changes size between
    // its two readings; sink errors pass through.
    const MemberHeader& add(const std::string& name, std::int64_t modified, MemberInput& input);

    // Records a member packed elsewhere by a MemberPacker (on another thread,
    // into a sink of its own): `data` holds its packed.compressedSize bytes.
    const MemberHeader& addPacked(const std::string& name, std::int64_t modified, const PackedMember& packed, ByteSource& data);

    // Carries a member of another archive over unchanged: `block` holds its
    // data, path and comment as they were (DwcReader::rawBlock).
    const MemberHeader& copy(const MemberHeader& member, ByteSource& block);

    // Writes the headers and the trailer; the archive is complete after it.
    void finish(std::int64_t archiveTime);

    const std::vector<MemberHeader>& members() const { return members_; }

private:
    std::uint32_t startMember(const std::string& name);
    static MemberHeader headerOf(const std::string& name, std::int64_t modified, const PackedMember& packed, std::uint32_t start);
    const MemberHeader& record(MemberHeader header);

    ArchiveSink& sink_;
    Effort effort_;
    std::unique_ptr<MemberPacker> packer_;   // made on the first add()
    std::vector<MemberHeader> members_;
    bool finished_ = false;
};

}  // namespace archive::dwc
