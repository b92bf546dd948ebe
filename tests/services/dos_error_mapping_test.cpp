// DOS errors to the RunErrors each service raises.

#include <gtest/gtest.h>

#include "services/dos_error_mapping.h"

namespace {

using dos::DosError;

// Pins how one DOS error turns into different run error numbers depending on the service that met
// it. Each row holds a DOS error and the numbers expected from opening, deleting and changing
// directory, and a single loop puts the error through the three mapping functions.
struct MappingCase {
    DosError error;
    int open;
    int remove;
    int changeDirectory;
};

TEST(DosErrorMapping, EachServiceAppliesItsTable) {
    // The tables differ in the not-found and invalid-drive rows: pathNotFound is 76 for open and
    // change directory but 53 for delete.
    const MappingCase cases[] = {
        {DosError::fileNotFound, 53, 53, 76},
        {DosError::pathNotFound, 76, 53, 76},
        {DosError::accessDenied, 75, 75, 75},
        {DosError::invalidDrive, 53, 53, 76},
        {DosError::sharingViolation, 70, 70, 70},
        {DosError::writeProtected, 70, 70, 70},
        {DosError::unknownUnit, 68, 68, 68},
        {DosError::driveNotReady, 71, 71, 71},
        {DosError::unknownMedia, 72, 72, 72},
        {DosError::writeFault, 25, 25, 25},
        {DosError::readFault, 57, 57, 57},
        {DosError::generalFailure, 57, 57, 57},
        {DosError::sectorNotFound, 57, 57, 57},
    };
    for (const MappingCase& c : cases) {
        EXPECT_EQ(services::openError(c.error), c.open) << static_cast<int>(c.error);
        EXPECT_EQ(services::deleteError(c.error), c.remove) << static_cast<int>(c.error);
        EXPECT_EQ(services::changeDirectoryError(c.error), c.changeDirectory) << static_cast<int>(c.error);
    }
}

}  // namespace
