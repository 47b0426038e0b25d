#pragma once

// Password hashing is a library of its own (passwords/); this name stays for
// code that still includes it from the windows' folder.
#include "passwords/PasswordHash.h"
