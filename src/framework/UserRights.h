#pragma once

// What the session user may not do on the forms: the suite keeps one row of rights per user; a user
// without a row may do everything.
struct UserRights
{
    bool noInsert = false;
    bool noUpdate = false;
    bool noDelete = false;
};

// Reads the session user's rights from the database.
UserRights readUserRights();
