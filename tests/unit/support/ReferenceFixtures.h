// Containers and protected programs written by tests/fixtures/reference/make-reference, a
// writer of the formats that shares no code with the module, and the plain files they hold.
#pragma once

#include <string>

namespace selko::test {

// The bytes of the fixture file `name` ("program.zuvec"); raises std::out_of_range for a name
// that is not one of them.
const std::string& ReferenceFixture(const std::string& name);

}  // namespace selko::test
