#pragma once

class TdtmdlDataStoreProto;

// The logon at the end of the start-up.
class TfrmUserLogon {
public:
    // Lets the user in and sets CurrentUserKey; false ends the run.
    // Users whose name begins with "?" are hidden and are never let in here.
    // No visible user: true, CurrentUserKey stays 0. One visible user: that
    // user. Several: the administrator (key 1) while the logon dialog does not
    // exist yet, or the first of them by key when the administrator is hidden
    // or gone.
    static bool Logon(TdtmdlDataStoreProto& dm);

    // The key of the user the store is created with.
    static constexpr int AdministratorKey = 1;
};
