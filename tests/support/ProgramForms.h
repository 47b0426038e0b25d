#pragma once

// The pages and windows of the whole program registered as the program
// registers them at its start (once per test process). Only for test
// binaries that link every forms library.
#include "Demand/DemandRegistration.h"
#include "Doc/DocRegistration.h"
#include "Options/OptionsPane.h"
#include "Reports/ReportsRegistration.h"
#include "Users/Users.h"
#include "Vocs/VocsRegistration.h"

inline void RegisterProgramFormsOnce()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    RegisterVocsPages();
    RegisterOptionsPage();
    RegisterUserPages();
    RegisterDocPages();
    RegisterReportPages();
    RegisterDemandPages();
}
