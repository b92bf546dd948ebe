#include "directory_names.h"

#include <algorithm>

#include "dos/ascii_case.h"
#include "dos/dos_name.h"

namespace dos::detail {

namespace {

// How many look-ups of own names scan the stored names before they are indexed.
constexpr std::size_t kScansBeforeIndex = 2;

bool holdsTilde(std::string_view name) { return name.find('~') != std::string_view::npos; }

// A stored name whose DOS name is itself in upper case and holds no '~':
// the only claimants of such a DOS name are its case variants.
bool isPlainOwnName(std::string_view stored) { return !holdsTilde(stored) && keepsOwnName(stored); }

// The DOS stem under which a stored name lends its spelling to a new file;
// nothing for a dot-file, whose spelling would hide the new file.
std::optional<std::string> lenderStem(std::string_view stored) {
    if (stored.empty() || stored.front() == '.') return std::nullopt;
    return dosStemOf(splitHostName(stored).stem);
}

// The name a new file with the DOS extension `extension` takes from the
// stored name `lender`: the lender's stem, and the extension in the case of
// the lender's extension (of its stem when it has none).
std::string spellingLentBy(std::string_view lender, std::string_view extension) {
    const HostNameParts parts = splitHostName(lender);
    std::string name(parts.stem);
    if (!extension.empty()) name += "." + inCaseOf(extension, parts.extension.empty() ? parts.stem : parts.extension);
    return name;
}

}  // namespace

// The cut depends on the number's length, so the base never passes eight characters:
// "LONGNAME.TXT" gives "LONGNA~2.TXT" with 2 and "LONGN~10.TXT" with 10.
std::string withNumericTail(std::string_view dosName, int number) {
    const std::size_t dot = dosName.find('.');
    const std::string_view base = dosName.substr(0, dot);
    const std::string_view extension = dot == std::string_view::npos ? std::string_view() : dosName.substr(dot);
    const std::string tail = "~" + std::to_string(number);
    return std::string(base.substr(0, 8 - tail.size())) + tail + std::string(extension);
}

DirectoryNames::DirectoryNames(std::vector<std::string> stored) : stored_(std::move(stored)) {}

std::optional<std::string> DirectoryNames::firstCaseVariant(const std::string& upperName) {
    if (!ownNamesIndexed_ && scans_ < kScansBeforeIndex) {
        ++scans_;
        const std::string* first = nullptr;
        for (const std::string& name : stored_) {
            if (equalsIgnoringCase(name, upperName) && (first == nullptr || name < *first)) first = &name;
        }
        // Case variants all keep their own name, or none does.
        if (first == nullptr || !keepsOwnName(*first)) return std::nullopt;
        return *first;
    }
    if (!ownNamesIndexed_) {
        caseVariants_.reserve(stored_.size());
        for (const std::string& name : stored_) caseVariants_[toUpperAscii(name)].push_back(name);
        ownNamesIndexed_ = true;
    }
    const auto found = caseVariants_.find(upperName);
    if (found == caseVariants_.end()) return std::nullopt;
    const std::string& first = *std::min_element(found->second.begin(), found->second.end());
    if (!isPlainOwnName(first)) return std::nullopt;  // then none of them is
    return first;
}

std::optional<std::string> DirectoryNames::storedNameOf(std::string_view dosName) {
    if (!holdsTilde(dosName)) return firstCaseVariant(std::string(dosName));
    makeAliases();
    // A claim wins over a tail: assignTails() skips every name claimed here, so a hit needs no
    // tails.
    if (const auto claim = tildeClaims_.find(std::string(dosName)); claim != tildeClaims_.end()) {
        return *claim->second.begin();
    }
    assignTails();
    const auto found = storedByTail_.find(std::string(dosName));
    if (found == storedByTail_.end()) return std::nullopt;
    return found->second;
}

std::optional<std::string> DirectoryNames::dosNameOf(std::string_view storedName) {
    const std::string name(storedName);
    if (isPlainOwnName(name)) {
        const std::string upper = toUpperAscii(name);
        const std::optional<std::string> first = firstCaseVariant(upper);
        if (!first) return std::nullopt;
        // A later variant falls through to the tails: beside "FOO.TXT", "foo.txt" shows as
        // "FOO~2.TXT" if that is free. A name that is not stored, but has a stored variant, also
        // gets here and finds no tail.
        if (*first == name) return upper;
    } else {
        makeAliases();
        const std::string claim = shortNameOf(name);
        const auto claimants = tildeClaims_.find(claim);
        if (claimants == tildeClaims_.end() || !claimants->second.contains(name)) return std::nullopt;
        if (*claimants->second.begin() == name) return claim;
    }
    assignTails();
    const auto found = tailByStored_.find(name);
    if (found == tailByStored_.end()) return std::nullopt;
    return found->second;
}

// The lenders' spellings are tried in byte-wise order of the lenders, and
// the first that shows under `dosName` itself is taken. That one spelling
// then claims `dosName` alone (no entry shows under it, so none claims it)
// and changes no other entry's DOS name.
std::string DirectoryNames::newFileName(std::string_view dosName) {
    indexLenders();
    const HostNameParts parts = splitHostName(dosName);
    const auto lenders = lendersByStem_.find(std::string(parts.stem));
    if (lenders == lendersByStem_.end()) return std::string(dosName);
    const std::string* chosen = nullptr;
    std::string spelling;
    for (const std::string& lender : lenders->second) {
        if (chosen != nullptr && !(lender < *chosen)) continue;
        std::string lent = spellingLentBy(lender, parts.extension);
        if (shortNameOf(lent) != dosName) continue;
        chosen = &lender;
        spelling = std::move(lent);
    }
    return chosen != nullptr ? spelling : std::string(dosName);
}

void DirectoryNames::indexLenders() {
    if (lendersIndexed_) return;
    for (const std::string& name : stored_) {
        if (const auto stem = lenderStem(name)) lendersByStem_[*stem].push_back(name);
    }
    lendersIndexed_ = true;
}

void DirectoryNames::indexPositions() {
    if (positioned_) return;
    positions_.reserve(stored_.size());
    for (std::size_t i = 0; i < stored_.size(); ++i) positions_.emplace(stored_[i], i);
    positioned_ = true;
}

void DirectoryNames::add(const std::string& storedName) {
    indexPositions();
    if (!positions_.emplace(storedName, stored_.size()).second) return;
    stored_.push_back(storedName);
    if (ownNamesIndexed_) caseVariants_[toUpperAscii(storedName)].push_back(storedName);
    if (aliasesMade_ && !isPlainOwnName(storedName)) tildeClaims_[shortNameOf(storedName)].insert(storedName);
    if (lendersIndexed_) {
        if (const auto stem = lenderStem(storedName)) lendersByStem_[*stem].push_back(storedName);
    }
    forgetTails();
}

void DirectoryNames::remove(const std::string& storedName) {
    indexPositions();
    const auto position = positions_.find(storedName);
    if (position == positions_.end()) return;
    const std::size_t index = position->second;
    positions_.erase(position);
    if (index + 1 != stored_.size()) {
        stored_[index] = std::move(stored_.back());
        positions_[stored_[index]] = index;
    }
    stored_.pop_back();
    if (const auto variants = caseVariants_.find(toUpperAscii(storedName)); variants != caseVariants_.end()) {
        std::erase(variants->second, storedName);
        if (variants->second.empty()) caseVariants_.erase(variants);
    }
    const auto claim = isPlainOwnName(storedName) ? tildeClaims_.end() : tildeClaims_.find(shortNameOf(storedName));
    if (claim != tildeClaims_.end()) {
        claim->second.erase(storedName);
        if (claim->second.empty()) tildeClaims_.erase(claim);
    }
    if (const auto stem = lendersIndexed_ ? lenderStem(storedName) : std::nullopt) {
        if (const auto lenders = lendersByStem_.find(*stem); lenders != lendersByStem_.end()) {
            std::erase(lenders->second, storedName);
            if (lenders->second.empty()) lendersByStem_.erase(lenders);
        }
    }
    forgetTails();
}

void DirectoryNames::makeAliases() {
    if (aliasesMade_) return;
    for (const std::string& name : stored_) {
        if (!isPlainOwnName(name)) tildeClaims_[shortNameOf(name)].insert(name);
    }
    aliasesMade_ = true;
}

// As assignDosNames(): the claims of several names in order of the claim,
// each claimant after the first, in byte-wise order, taking the lowest
// number whose name no claim and no earlier tail has.
void DirectoryNames::assignTails() {
    if (tailsAssigned_) return;
    makeAliases();
    std::map<std::string, std::vector<std::string>> crowded;
    std::unordered_map<std::string, std::vector<std::string>> variants;
    for (const std::string& name : stored_) {
        if (isPlainOwnName(name)) variants[toUpperAscii(name)].push_back(name);
    }
    for (auto& [claim, names] : variants) {
        if (names.size() < 2) continue;
        std::sort(names.begin(), names.end());
        // The map's order decides which claim picks first when two want the same tail.
        crowded.emplace(claim, std::move(names));
    }
    for (const auto& [claim, names] : tildeClaims_) {
        if (names.size() >= 2) crowded.emplace(claim, std::vector<std::string>(names.begin(), names.end()));
    }
    // A tail holds '~', so only the claims with '~' can stand in its way.
    std::set<std::string> taken;
    for (const auto& [claim, names] : tildeClaims_) taken.insert(claim);
    for (const auto& [claim, names] : crowded) {
        // Numbering restarts for each claim, at 2 because the first claimant keeps the bare name.
        // With "FOO~2.TXT" itself stored, the second claimant of "FOO.TXT" gets "FOO~3.TXT".
        int number = 2;
        for (std::size_t k = 1; k < names.size(); ++k) {
            std::string tailed;
            do {
                tailed = withNumericTail(claim, number++);
            } while (taken.contains(tailed));
            // Different claims can be cut to the same tail: "LONGNAME.TXT" and "LONGNAMX.TXT" both
            // lead to "LONGNA~2.TXT", so the later one moves on to 3.
            taken.insert(tailed);
            storedByTail_[tailed] = names[k];
            tailByStored_[names[k]] = tailed;
        }
    }
    tailsAssigned_ = true;
}

void DirectoryNames::forgetTails() {
    tailsAssigned_ = false;
    storedByTail_.clear();
    tailByStored_.clear();
}

}  // namespace dos::detail
